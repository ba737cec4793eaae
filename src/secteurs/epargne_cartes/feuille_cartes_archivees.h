#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <memory>

#include "core/types.h"
#include "secteurs/epargne_cartes/carnet_epargne.h"
#include "ui/declarations_widgets.h"

class DocumentPdf;

namespace archivesEpargne {
struct Sommes {
  double depots = 0, retraits = 0, frais = 0;  // fees: every other operation, the card sale too
};
Sommes sommes(const Rows& operations);
// "Membre inconnu" when the row names nobody.
QString membre(const Row& carte);
std::unique_ptr<DocumentPdf> documentCarnetArchive(const carnetEpargne::ContextePdf& c, const Row& carte,
                                                   const Rows& operations);
// "carte_archivee_" and the card number; the file layer cleans it like the live passbook's.
QString nomCarnetArchive(const Row& carte);
}  // namespace archivesEpargne

// The branch's paid-out cards: a search applied on Enter, a withdrawal period, one tile per card
// opening its transactions or its passbook.
class FeuilleCartesArchivees : public QDialog {
  Q_OBJECT
 public:
  explicit FeuilleCartesArchivees(QWidget* ecran);

  const Rows& rows() const { return _rows; }
  bool loading() const { return _loading; }
  QDate du() const { return _du; }
  QDate au() const { return _au; }

  QCoro::Task<> reload();
  QCoro::Task<> pickPeriode();
  void setPeriode(const QDate& du, const QDate& au);
  void effacerPeriode();

 Q_SIGNALS:
  void chargementTermine();
  void ouvrirCarte(const Row& carte);
  void genererPdf(const Row& carte);
  // A failed read, for the screen's message line.
  void erreur(const QString& texte);

 private:
  void _afficher();
  void _majEntete();
  QWidget* _carteArchiveeTile(const Row& carte);

  QDate _du, _au;
  Rows _rows;
  bool _loading = true;
  int _demande = 0;

  QLabel* _titre;
  QLineEdit* _recherche;
  QPushButton* _boutonPeriode;
  QToolButton* _effacer;
  QProgressBar* _progression;
  QVBoxLayout* _liste;
  QLabel* _vide;
};

// One archived card's operations with their sums; read each time it opens.
class FeuilleTransactionsArchivee : public QDialog {
  Q_OBJECT
 public:
  FeuilleTransactionsArchivee(QWidget* parent, Row carte);

  QCoro::Task<> charger();
  bool loading() const { return _loading; }

 Q_SIGNALS:
  void chargementTermine();
  void genererPdf(const Row& carte);

 private:
  QWidget* _miniTotal(const QString& label, const QString& devise, const QColor& couleur, double montant);
  void _afficher(const Rows& operations);

  Row _carte;
  bool _loading = true;
  QVBoxLayout* _col;
  QProgressBar* _progression;
};
