#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <optional>

#include "core/types.h"
#include "secteurs/ecole/solde_cumule.h"

class InscriptionEcoleService;

// What a pupil owes and paid per fee for one school year, and the payment history, as the desk's fee
// chooser, the history section and its PDF show them. No widget.
namespace fraisEleve {

// What was paid that year per fee code, then per currency (trimmed, upper-cased; a row without one
// counts in the firm's): a fee's paid amount counts only its own currency.
using PayesDevise = QMap<QString, QMap<QString, double>>;
PayesDevise payesParDevise(const Rows& paiements, const QString& annee, const QString& deviseFirme);
double payeEn(const PayesDevise& payes, const QString& code, const QString& devise);
// The fees paid at all: a fee is in when one of its currencies holds a payment (the value is that
// currency's figure; only its sign matters). Currencies are never added together.
QMap<QString, double> fraisPayes(const PayesDevise& payes);

// One entry of the due list: the scale line with what was paid on its code that year in its currency.
struct LigneDue {
  Row ligne;
  QString code, nom, devise;
  double du = 0, paye = 0, reste = 0;
  bool solde = false;            // nothing left, compared in cents
  QString remise;                // the discount wording, empty without one
  QString detailRemise() const;  // "Plein 20000.00FC  •  Bourse 50 %  (motif)"
  QString detailMontants() const;
};
LigneDue ligneDue(const Row& ligne, const PayesDevise& payes, const QString& deviseFirme);

// The chooser's lists. The catalogue read failing throws (nothing opens); a later failure leaves the
// lists as far as they got.
struct Choix {
  QString deviseFirme;
  QString annee;
  Rows catalogue;
  Rows dus;
  QMap<QString, double> payes;  // which fees were paid at all (fraisPayes)
  PayesDevise payesDevise;
};
QCoro::Task<Choix> charger(InscriptionEcoleService& inscriptions, Row apprenant, QString annee);

// Per currency, in order of first appearance: the sum of tot_pv (0 when not a number).
QList<QPair<QString, double>> totauxParDevise(const Rows& historique);
// A stored amount: a number as it is, text read with a point, anything else 0.
double nombre(const QVariant& v);
// A catalogue fee as the choosers list it, its amount in its own currency (the firm's when it names
// none): "LAB - Laboratoire - Montant: 45,50 USD".
QString libelleChoix(const Row& frais, const QString& deviseFirme);

QByteArray historiquePdf(const Rows& historique, const Row& apprenant, int* pages = nullptr);

// The detail lines of one pupil's year: libelle, totalAPayer (absent for a fee paid but not in the
// scale), totalPaye, devise.
QCoro::Task<Rows> detailsFrais(InscriptionEcoleService& inscriptions, QString annee, QString matricule);
struct TotalDevise {
  QString devise;
  double du = 0, paye = 0;
  SoldeCumule cumul;
  double solde() const { return cumul.solde(); }
};
QList<TotalDevise> totauxDetails(const Rows& lignes);
// Display names of the year's enrolment, or none: the pupil row's own codes are printed then.
struct EnteteDetail {
  QString annee;
  std::optional<QString> classe, option, section;
};
QByteArray detailFraisPdf(const Rows& lignes, const Row& apprenant, const EnteteDetail& entete,
                          int* pages = nullptr);
// The same built on a pool thread.
QCoro::Task<QByteArray> detailFraisPdfHorsFil(Rows lignes, Row apprenant, EnteteDetail entete);
}  // namespace fraisEleve
