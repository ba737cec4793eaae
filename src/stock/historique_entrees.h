#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QMap>
#include <QRect>
#include <QWidget>
#include <utility>

#include "core/types.h"
#include "ui/declarations_widgets.h"

class ModeleLignes;

// The stock movements of a period, for the signed-in branch or (Admin) any or every branch: searched,
// filtered by currency, inspected, and deleted by an Admin.
class HistoriqueEntrees : public QWidget {
  Q_OBJECT
 public:
  // What a movement's card shows beside its product (DisplayRole).
  enum Role {
    QuantiteRole = Qt::UserRole + 1,
    DateRole,
    CodeRole,
    SuccursaleRole,
    OperationRole,
    PrixRole,
    TotalRole
  };

  explicit HistoriqueEntrees(QWidget* parent = nullptr);
  ~HistoriqueEntrees() override;

  QCoro::Task<> _loadEntreesForSelectedPeriod();
  void appliquerRapide(const QString& cle);
  // A period picked in the calendar: no chip is selected.
  void definirPeriode(const QDate& debut, const QDate& fin);
  void choisirSuccursale(const QString& id, const QString& nom);
  QCoro::Task<> _supprimerEnregistrement(Row ligne);
  // The card's swipe: a first confirmation, then the deletion and its own checks.
  QCoro::Task<> glisser(Row ligne);
  QCoro::Task<> _showDetailsModal(Row ligne);
  QCoro::Task<> envoiEntrees();
  QCoro::Task<> envoiProduits(QString barcode);

  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  QString cle() const { return _cle; }
  const Rows& lignes() const { return _lignes; }
  const Rows& affichees() const { return _affichees; }
  const QStringList& devises() const { return _devises; }
  QString filtreDevise() const { return _devise; }
  QString erreur() const { return _erreur; }
  bool chargement() const { return _chargement; }
  bool occupe() const { return _occupe > 0; }
  int chargements() const { return _chargements; }
  ModeleLignes* modele() const { return _modele; }
  // Where a card drawn in `rect` has its details and delete buttons.
  static std::pair<QRect, QRect> boutonsCarte(const QRect& rect);
  QListView* vue() const { return _vue; }

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  void _loadSettings();
  void _filterEntrees();
  void afficher();
  QVariant donneesCarte(const Row& l, int role) const;
  void montrerDetails(const Row& ligne);
  void majEntete();
  void majPuces();
  void majDevises();
  void setOccupe(bool oui);
  QCoro::Task<> choisirPeriode();
  QCoro::Task<> _chooseSuccursale();

  QDate _debut, _fin;
  QString _cle = QStringLiteral("month");
  QString _internetOnly = QStringLiteral("non");
  QString _idm, _role, _idSuc, _nomSuccursale;
  QString _recherche, _devise, _erreur;
  QStringList _devises;
  Rows _lignes, _affichees;
  bool _chargement = false;
  int _occupe = 0;
  int _demande = 0;
  int _chargements = 0;

  QLabel* _sousTitre = nullptr;
  QLineEdit* _champRecherche = nullptr;
  QMap<QString, QPushButton*> _puces;
  QComboBox* _choixDevise = nullptr;
  QStackedWidget* _zone = nullptr;
  QLabel* _texteErreur = nullptr;
  ModeleLignes* _modele = nullptr;
  QListView* _vue = nullptr;
  QWidget* _voile = nullptr;
};
