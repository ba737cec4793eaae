#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>
#include <optional>

#include "tableur/spreadsheet_reader.h"
#include "tresorerie/rapport_caisse_donnees.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Rapport de Trésorerie": a period, a branch (administrators only), an account and a user, then
// the cash report as a PDF (shown, saved or shared) or as a workbook.
class RapportCaisseScreen : public QWidget {
  Q_OBJECT
 public:
  explicit RapportCaisseScreen(QWidget* parent = nullptr);

  RapportCaisseScreenState& etat() { return _etat; }
  // Completes once the settings and both lists are loaded.
  QCoro::Task<> chargement();

  // The pickers' choices; false when the day is refused.
  void choisirDebut(QDate jour);
  bool choisirFin(QDate jour);
  void choisirCompte(const QString& compte);
  void choisirUtilisateur(const QString& email);

  QCoro::Task<> _generateAndShowPdf();
  QCoro::Task<> _generateAndShowExcel();
  QCoro::Task<> _savePdfToAppDirectory(QString fichier);
  QCoro::Task<> _chooseSuccursale();

  // The rows of the report as the documents print them (opening row inserted, totals last).
  struct Rapport {
    DonneesRapportCaisse donnees;
    TotauxRapport totaux;
    QString caissier;
  };
  QCoro::Task<Rapport> rassembler();
  QByteArray pdf(const Rapport& r, int* pages = nullptr) const;
  LignesTableur lignesClasseur(const Rapport& r) const;
  bool occupe() const { return _occupe; }
  static QString cheminPdf();

 private:
  QCoro::Task<> _selectDateDebut();
  QCoro::Task<> _selectDateFin();
  void _showPaymentModeModal();
  void _showUserSelectionDialog();
  QCoro::Task<> _showPdfOptionsDialog(QString fichier, QString periode);
  void setOccupe(bool oui);
  void majSuccursale();

  RapportCaisseScreenState _etat;
  std::optional<QDate> _debut;
  std::optional<QDate> _fin;
  bool _occupe = false;
  QLineEdit* _champDebut;
  QLineEdit* _champFin;
  QLineEdit* _champSuccursale;
  QLineEdit* _champCompte;
  QLineEdit* _champUtilisateur;
  QPushButton* _pdf;
  QPushButton* _excel;
};
