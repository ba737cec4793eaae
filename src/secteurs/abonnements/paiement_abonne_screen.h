#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QWidget>

#include "core/types.h"

class QDialog;
class QStackedWidget;
class QVBoxLayout;

// The articles a formula client hands over, to take back on a pickup date: grouped by the day and
// the user who recorded them, a day's articles in a table with totals per category.
class PaiementAbonneScreen : public QWidget {
  Q_OBJECT
 public:
  PaiementAbonneScreen(QString client, QString iuClient, QString formule, QWidget* parent = nullptr);
  static QWidget* depuisArguments(const QVariantMap& args);

  // The typed quantity: spaces dropped, decimal comma read; text that is no number gives 0.
  static double lireQuantite(const QString& texte);
  // A day's categories (first seen first, nulls left out) and their totals.
  struct Tableau {
    QStringList categories;
    QList<double> totaux;
  };
  static Tableau tableau(const Rows& lignes);

  bool chargement() const { return _chargement; }
  const Rows& groupes() const { return _groupes; }
  QString categorie() const { return _categorie; }
  void setCategorie(const QString& c) { _categorie = c; }

  // The firm's pro-forma mention and logo, both read once as the screen opens, for the sheet.
  QCoro::Task<> chargerLogoEntreprise();
  const QByteArray& logo() const { return _logo; }
  QString mentionProforma() const { return _mentionProforma; }

  QCoro::Task<> _loadDatesOperations();
  void _showAddPrestationModal();
  QCoro::Task<> _showCategoriesModal(QWidget* formulaire);
  QCoro::Task<bool> _addPrestation(QString dateRetrait, QString description, double qte);
  void _showDetailsBottomSheet(const QString& date, const QString& user, int count);
  QCoro::Task<Rows> _getDetailsForDate(QString date);
  QCoro::Task<> _deletePrestation(qint64 id, QString date, QString user, int count);
  // The day's collection sheet in the temporary folder and its action dialog; ends when it closes.
  // True once the sheet was made and what was asked of it done; false when its saving was refused
  // (already said). Throws a French failure.
  QCoro::Task<bool> _generatePdf(QString date, QString user, int count, Rows lignes);
  QCoro::Task<> envoiPrestationsAbonnes();
  QCoro::Task<> synchroniserPrestationsAbonnes();

 Q_SIGNALS:
  void charge();
  void detailsAffiches();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> initialiser();
  QCoro::Task<> remplirDetails(QDialog* d, QString date, QString user, int count);
  void dessiner();
  void setChargement(bool oui);

  QString _client;
  QString _iuClient;
  QString _formule;
  QString _idm;
  QString _idSuc;
  bool _chargement = true;
  quint64 _demande = 0;
  Rows _groupes;
  QString _categorie;
  QByteArray _logo;
  QString _mentionProforma;
  QStackedWidget* _pile = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QWidget* _vide = nullptr;
  QWidget* _ajouter = nullptr;
};
