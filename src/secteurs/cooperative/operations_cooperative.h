#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <optional>

#include "core/monnaie.h"
#include "core/termes_secteur.h"
#include "core/types.h"

class Executor;

// A member's counter: accounts per product and currency, the recording of one operation (on the
// device or through the server, by `internet_only`) and the per-currency figures. No widget: the
// operations screen draws it and relays its messages.

struct StatEpargne {
  QString devise;
  double total_depot = 0, total_retrait = 0, solde = 0;
};
// `total_octroi` is what was granted, without the interest booked with it (`total_interet`).
struct StatCredit {
  QString devise;
  double total_octroi = 0, total_rembours = 0, total_penalite = 0, solde = 0, total_interet = 0;
};

namespace operationsCooperative {
inline const QString kEndpoint = QStringLiteral("/meruva/mob/api_epargne_credit_mobile.php");
inline constexpr int kDelaiApiMs = 25000;
inline constexpr int kDelaiEnregistrementMs = 30000;

// Currency digit, yyyyMMddHHmmss of the local time, two digits of draw (0 to 98).
QString genererNumeroCompte(const QString& devise);
// "C" + yyyyMMddHHmmss + a random tail, so two recordings of one second differ.
QString referenceOperation();
// A fee ("F") or interest ("I") row's reference: its letter and the operation's after its "C".
QString referenceCompagnon(QChar lettre, const QString& referenceC);
// A number of an answer or a product: numbers as they are, text parsed, anything else 0.
double nombre(const QVariant& v);
// What an operation of `montant` costs at a product's rate (its withdrawal percentage, a loan's interest).
double fraisAuTaux(double montant, const QVariant& taux);
// What is still owed on a loan, the one figure every screen and document shows: granted plus the
// interest booked with the grant, less repayments and penalties, to the cent.
double soldePret(double octroi, double interet, double rembours, double penalite);
// A loan's figure set, read the same on the member's cards, the receipts and the situation report:
// granted, interest, repaid, penalties and what remains (`soldePret` of the four).
struct ChiffresPret {
  double octroi = 0, interet = 0, rembours = 0, penalite = 0, reste = 0;
};
ChiffresPret chiffresPret(double octroi, double interet, double rembours, double penalite);
ChiffresPret chiffresPret(const StatCredit& s);
// Its lines, label and amount with its currency, so that a reader can add them up: the penalty
// only when there is one.
QList<std::pair<QString, QString>> lignesPret(const ChiffresPret& c, const QString& devise);

// The statement of one account's totals over `operations` (a relation of the device's columns), its
// parameters the member, number, product and currency, then the type for a loan: credit gives octroi,
// rembours, penalite and taux, savings entree, sortie and interet. The device and the firm's server sum
// an account alike.
QString sqlSommesCompte(bool credit, const QString& operations = QStringLiteral("operations"));
// Both re-sums over the member's live operations; throw ErreurMeruva with the texts of the log.
void mettreAJourCompteEpargneTout(Executor& ex, const QString& membre);
void mettreAJourCompteCreditTout(Executor& ex, const QString& membre);
// One account's totals, after a recording.
void mettreAJourCompteEpargne(Executor& ex, const QString& membre, const QString& numero,
                              const QString& produit, const QString& devise, const QString& membreIdSuc);
void mettreAJourCompteCredit(Executor& ex, const QString& membre, const QString& numero,
                             const QString& produit, const QString& devise, const QString& type,
                             const QString& membreIdSuc);
// A member's live operations summed per currency, the figures' source. A recording adds its rows to
// them instead of summing the member's whole history again.
struct SommesMembre {
  monnaie::Sommes depot, retrait, octroi, interets, rembours, penalite;
  QStringList devises;  // every currency met, sorted: the figures come in this order
};
SommesMembre sommesLocales(const QString& membre);
void ajouterOperation(SommesMembre& sommes, const QString& devise, const QString& operation, double montant);
std::pair<QList<StatEpargne>, QList<StatCredit>> statsDepuisSommes(const SommesMembre& sommes);
// The local figures, grouped and ordered by currency.
std::pair<QList<StatEpargne>, QList<StatCredit>> statsLocales(const QString& membre);
QList<StatEpargne> statsEpargneLocales(const QString& membre);
QList<StatCredit> statsCreditLocales(const QString& membre);
}  // namespace operationsCooperative

namespace plafonds {
struct Demande;
}

class OperationsScreenState : public QObject {
  Q_OBJECT

 public:
  enum class Genre { Info, Succes, Erreur, Attention };

  // The seven texts of the member card, under the keys the members list gives.
  OperationsScreenState(const QVariantMap& args, QObject* parent = nullptr);

  const QString membreIu, membreTelephone, membreNomComplet, membreType, secteurFirme, membreIdSuc,
      membreNomSuccursale;

  QStringList _typesCompte{QStringLiteral("Cotisation"), QStringLiteral("Epargne"), QStringLiteral("Credit"),
                           QStringLiteral("Produit"), QStringLiteral("Service")};
  QStringList _devises{QStringLiteral("FC"), QStringLiteral("USD"), QStringLiteral("FCFA"),
                       QStringLiteral("EURO")};
  QStringList _operationsEpargne{QStringLiteral("depot"), QStringLiteral("retrait")};
  QStringList _operationsCredit{QStringLiteral("octroi"), QStringLiteral("rembours")};
  QStringList _modesPaiement{QStringLiteral("Cash")};
  std::optional<QString> _numeroCompteEpargne, _numeroCompteCredit;
  Rows _comptesEpargneMembre, _comptesCreditMembre;
  QList<StatEpargne> _statsEpargne;
  QList<StatCredit> _statsCredit;
  // The sums behind the local figures; empty when they were not read (online, or a failed read).
  std::optional<operationsCooperative::SommesMembre> _sommesLocales;
  bool _chargement = true;
  QString _role;
  bool _modeEnLigne = false;
  bool _enregistrementEnCours = false;
  // The texts of the form's fields (the screen mirrors them).
  QString _montantController, _typeOperationController, _compteEpargneController, _compteCreditController,
      _produitController, _operationController, _deviseController, _paymentController;
  QString _typeOperation;
  std::optional<QString> _nomProduitChoisi, _operationChoisie, _deviseChoisie;
  Rows _produitsEpargne, _produitsCredit;
  std::optional<Row> _produitChoisi;
  QString _idmFirme;

  bool estOng() const { return estSecteur(secteurFirme, u"ONG"); }
  bool typeEpargne() const;  // the kinds that use the savings products and operations
  const Rows& _getProduitsList() const { return typeEpargne() ? _produitsEpargne : _produitsCredit; }
  const QStringList& _getOperationsList() const {
    return typeEpargne() ? _operationsEpargne : _operationsCredit;
  }

  QCoro::Task<> _initApp();
  QCoro::Task<> chargerProduits();
  void chargerModesPaiement();
  QCoro::Task<> _chargerComptesMembre();
  QString _genererNumeroCompte() const;
  QCoro::Task<> _chargerStatistiques();

  // Form choices.
  void _onTypeOperationChange(const QString& kind);
  void choisirProduit(const Row& produit);
  void choisirOperation(const QString& code);
  void choisirDevise(const QString& devise);
  void choisirCompteEpargne(const QString& numero);
  void choisirCompteCredit(const QString& numero);

  // Checks, records (on the device or the server), reloads; false when nothing was recorded.
  QCoro::Task<bool> _enregistrerOperation();

  // The account opening sheet's products (local, in both modes), by name.
  static Rows produitsOuverture(const QString& kind);
  // Opens the account; gives the refusal or error text, empty on success.
  QCoro::Task<QString> creerCompte(QString kind, QString numero, QString produit, QString iuProduit,
                                   QString devise);
  bool creationEnCours() const { return _creationEnCours; }

  QCoro::Task<QJsonObject> _apiEpargnePost(QList<QPair<QString, QString>> champs,
                                           int delaiMs = operationsCooperative::kDelaiApiMs);
  static Rows _apiListe(const QJsonValue& valeur);

 Q_SIGNALS:
  void change();
  void message(const QString& texte, OperationsScreenState::Genre genre);
  // The receipt to open over the screen.
  void ouvrirRecu(const QVariantMap& transaction);

 private:
  QCoro::Task<bool> _enregistrerOperationEnLigne(double montant);
  // The operation and amount of each row written go to lignes.
  // `numeroPrevu` is the account the operation goes to, `iuCompte` the key of the account it opens.
  bool enregistrerLocal(double montant, const QString& reference, const QString& numeroPrevu,
                        const QString& iuCompte, QVariantMap& transaction,
                        QList<QPair<QString, double>>& lignes);
  // What a repayment or a withdrawal (and its fee) draws on the firm's ceiling, under `reference`.
  QList<plafonds::Demande> tiragesLocaux(double montant, const QString& reference);
  QString numeroPour(bool credit) const;
  // The account an operation of the form goes to on this device: the chosen one, the member's for the
  // product and currency, else a new number.
  QString numeroLocal(Executor& ex, bool credit) const;
  // What the receipt shows of a recorded operation.
  QVariantMap recu(const QString& type, const QString& operation, double montant, const QString& devise,
                   const QString& numero, double frais, const QString& sys, const QString& reference) const;
  // A credit receipt also carries the loan's figures after it (`pret`), from the member's figures.
  void ajouterPret(QVariantMap& transaction) const;
  void rechargerComptes();  // not awaited: its end replaces the lists and numbers
  void avis(const QString& texte, Genre genre = Genre::Info) { Q_EMIT message(texte, genre); }

  bool _creationEnCours = false;
};
