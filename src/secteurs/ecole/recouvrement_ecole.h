#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"
#include "secteurs/ecole/rapports_frais_ecole.h"

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class EcoleDataService;
class SectionOptionClasseSelector;

// The recovery report of the pupil register: for one class, one fee and one school year, the pupils
// chosen by how much of the fee they paid, with due, paid and balance, as an A4 PDF to chase payments.
namespace recouvrementEcole {
struct Criteres {
  QString option, section, classe, critere, frais, annee;
};
// The report rows (pupil files with `tot_frais` = due and `paye` = paid) and the report's header.
// Throws when the pupils, the catalogue, the payments or the structure cannot be read.
struct Donnees {
  Rows lignes;
  rapportsFraisEcole::EnteteRecouvrement entete;
};
QCoro::Task<Donnees> lire(Criteres criteres);
// Builds the report under its loader and offers it on the screen as "recouvrement"; gives the PDF
// (empty when it failed, the failure shown on the screen).
QCoro::Task<QByteArray> _openRecouvrementReport(QPointer<QWidget> ecran, Criteres criteres);
// The reports finished in this process and the last one's PDF (tests read them back).
int rapportsFinis();
QByteArray dernierPdf();
}  // namespace recouvrementEcole

// The criteria dialog "Imprimer la liste pour Recouvrer", opened from the register's menu; it closes
// before the report starts over the register.
class DialogueRecouvrement : public QWidget {
  Q_OBJECT
 public:
  explicit DialogueRecouvrement(QWidget* parent = nullptr);

  QCoro::Task<> choisirCategorie();
  QCoro::Task<> choisirFrais();
  QCoro::Task<> choisirAnnee();
  void choisirType(const QString& type);
  void choisirClasse(const QString& section, const QString& option, const QString& classe);
  void rechercher();
  recouvrementEcole::Criteres criteres() const;

  QString type() const { return _type; }
  QLineEdit* champCritere() const;
  QLineEdit* champFrais() const { return _frais; }
  QLineEdit* champAnnee() const { return _annee; }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  // The rows a sheet offers, read anew: its failure or `vide` said on the dialog, and nothing given then.
  QCoro::Task<std::optional<Rows>> lireChoix(std::function<QCoro::Task<Rows>(EcoleDataService&)> lire,
                                             QString vide);
  void afficher();
  QDialog* feuille(const QString& nom, const QString& titre, double hauteur);

  QString _type = QStringLiteral("critere");
  QString _section, _option, _classe;

  QComboBox* _listeType;
  SectionOptionClasseSelector* _selecteur;
  QWidget* _ligneCategorie;
  QLineEdit* _categorie;
  QWidget* _ligneMontant;
  QLineEdit* _montant;
  QLineEdit* _frais;
  QLineEdit* _annee;
};
