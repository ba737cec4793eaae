#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>
#include <QHash>
#include <QMap>
#include <QStringList>

#include "core/types.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// Amounts sold per category and currency. Categories keep the order of the rows that made them;
// a currency a category did not sell in counts 0.
struct DonneesCategorie {
  QStringList categories;
  QHash<QString, QHash<QString, double>> montants;
  QStringList devises;  // sorted, without the empty code

  bool vide() const { return categories.isEmpty(); }
  double montant(const QString& categorie, const QString& devise) const {
    return montants.value(categorie).value(devise, 0.0);
  }
  QMap<QString, double> totaux() const;
  // Adds rows of `categorie_nom`, `devise` and `total`, in order.
  static DonneesCategorie depuisLignes(const Rows& lignes);
};

// The report by category and currency: a sheet over the sale screens, and its A4 PDF.
class ReportService {
 public:
  static constexpr auto kChemin = "/meruva/mob/api_rapport_categorie.php";
  static constexpr int kDelaiMs = 20000;

  // Shows the sheet over the calling screen; completes when it is closed.
  static QCoro::Task<> showReportModal(QWidget* ecran);

  // The period start of a quick key ("today", "week", "month", "year"); the end is always today.
  static QDate debutRapide(const QString& cle, QDate aujourdhui);
  // The sold amounts of the period, all branches when `idsuc` is empty.
  static QCoro::Task<DonneesCategorie> fetchData(QDate debut, QDate fin, QString idm, QString idsuc,
                                                 bool enLigne);
  static Rows lireLocal(QDate debut, QDate fin, const QString& idm, const QString& idsuc);
  static QByteArray _exportPdf(const DonneesCategorie& d, QDate debut, QDate fin,
                               const QString& nomSuccursale, int* pages = nullptr);
};

// The sheet itself; its state lives from opening to closing.
class FeuilleRapportCategorie : public QDialog {
  Q_OBJECT
 public:
  explicit FeuilleRapportCategorie(QWidget* parent);

  QDate debut() const { return _debut; }
  QDate fin() const { return _fin; }
  QString rapide() const { return _rapide; }
  QString idsuc() const { return _idsuc; }
  bool chargement() const { return _chargement; }
  const DonneesCategorie& donnees() const { return _donnees; }
  QTableWidget* table() const { return _table; }
  QPushButton* boutonExport() const { return _export; }
  QLabel* erreur() const { return _erreur; }

  void applyQuick(const QString& cle, QDate aujourdhui = QDate::currentDate());
  // A picked date; the same date as shown changes nothing.
  void choisirDebut(QDate jour);
  void choisirFin(QDate jour);
  void choisirSuccursale(const QString& id, const QString& nom);
  QCoro::Task<> rafraichirDonnees();
  QCoro::Task<> exporter();

 Q_SIGNALS:
  void chargementTermine();

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QCoro::Task<> chooseSuccursale();
  QCoro::Task<> choisirDate(bool debut);
  void afficher();

  QString _idm, _role, _nomSuccursale, _idsuc, _rapide = QStringLiteral("month");
  bool _enLigne = false;
  QDate _debut, _fin;
  DonneesCategorie _donnees;
  bool _chargement = true;
  bool _demarre = false;
  quint64 _generation = 0;
  QPushButton* _boutonDebut;
  QPushButton* _boutonFin;
  QList<QPushButton*> _puces;
  QPushButton* _succursale = nullptr;
  QProgressBar* _progression;
  QLabel* _erreur;
  QTableWidget* _table;
  QPushButton* _export;
};
