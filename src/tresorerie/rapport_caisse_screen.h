#pragma once

#include <functional>

#include "tableur/spreadsheet_reader.h"
#include "tresorerie/ecran_rapport_caisse.h"
#include "tresorerie/rapport_caisse_donnees.h"

class QLineEdit;
class QPushButton;

// "Rapport de Trésorerie": a period, a branch (administrators only), an account and a user, then
// the cash report as a PDF (shown, saved or shared) or as a workbook.
class RapportCaisseScreen : public EcranRapportCaisse {
  Q_OBJECT
 public:
  explicit RapportCaisseScreen(QWidget* parent = nullptr);

  RapportCaisseScreenState& etat() { return _etat; }
  // Completes once the settings and both lists are loaded.
  QCoro::Task<> chargement();

  void choisirCompte(const QString& compte);

  QCoro::Task<> _generateAndShowPdf();
  QCoro::Task<> _generateAndShowExcel();
  QCoro::Task<> _savePdfToAppDirectory(QString fichier) override;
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

 private:
  void _showPaymentModeModal();
  void setOccupe(bool oui);
  // Gathers the report while the screen waits, then hands it to what makes the document.
  QCoro::Task<> exporter(std::function<QCoro::Task<>(const Rapport&)> produire, bool journaliser);
  void majSuccursale();

  RapportCaisseScreenState _etat;
  QLineEdit* _champSuccursale;
  QLineEdit* _champCompte;
  QPushButton* _pdf;
  QPushButton* _excel;
};
