#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <optional>

class BoutonOccupe;
struct EntreesRapportVentes;
class QLineEdit;
class QPushButton;

// The sales report dialog: branch (Admin only), period, summary or detail and cashier, then the
// PDF ("Générer") or the workbook ("Excel"). It stays open after a report, for the next one.
class RapportVentesDialog : public QDialog {
  Q_OBJECT
 public:
  explicit RapportVentesDialog(QWidget* parent);
  ~RapportVentesDialog() override;

  // The dialog over `context`; completes when it closes.
  static QCoro::Task<> generateSalesReport(QPointer<QWidget> context);
  // The PDF road: gathers, lays out, writes the file and shows the output sheet until it closes.
  // A failure is shown over the context ("Erreur : ") and no file is written.
  static QCoro::Task<> _openSalesReport(QPointer<QWidget> context, EntreesRapportVentes e);
  // The workbook road.
  static QCoro::Task<> exporterVentesExcel(QPointer<QWidget> context, EntreesRapportVentes e);

  bool occupe() const { return _occupe; }
  const QString& idSuc() const { return _idSuc; }
  const QString& nomSuccursale() const { return _nomSuccursale; }
  const QString& synthese() const { return _synthese; }
  const QString& caissier() const { return _caissier; }
  std::optional<QDate> debut() const { return _debut; }
  std::optional<QDate> fin() const { return _fin; }

  QCoro::Task<> choisirDate(bool debut);
  QCoro::Task<> choisirSynthese();
  QCoro::Task<> choisirCaissier();
  QCoro::Task<> choisirSuccursale();
  QCoro::Task<> generer(bool excel);

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  QLineEdit* ajouterChamp(class QVBoxLayout* l, const QString& libelle, const char* nom);
  void setOccupe(bool oui);
  // Users of the firm: local table, or the server when online only. Empty after a failure.
  QCoro::Task<QList<QPair<QString, QString>>> utilisateurs();

  QString _role, _idm;
  bool _enLigne = false;
  QString _idSuc, _nomSuccursale, _synthese, _caissier;
  std::optional<QDate> _debut, _fin;
  bool _occupe = false;
  QLineEdit* _champSuccursale = nullptr;
  QLineEdit* _champDebut;
  QLineEdit* _champFin;
  QLineEdit* _champSynthese;
  QLineEdit* _champCaissier;
  QPushButton* _annuler;
  QPushButton* _excel;
  BoutonOccupe* _generer;
};

namespace rapportVentes {
// The output sheet over `context`: share, show, save a copy, or close. Completes when it closes.
QCoro::Task<> feuilleSortie(QPointer<QWidget> context, QString fichier, QString dateDebut, QString dateFin);
// "Quovane/rapport_ventes_yyMMdd_HHmmss.pdf" in the documents folder; empty when it cannot be.
QString sauvegarderCopie(const QString& fichier);
}  // namespace rapportVentes
