/*
 * Follows one school fee from its balance, through a mobile money request, to the receipt recorded
 * by the portal. `majSolde` loads what is left, `payer` checks the input, `envoyer` sends the
 * request and starts a countdown and a poll, and `interroger` reads the status until the
 * transaction ends; `confirmer` then has it recorded. `_etat` says where this stands, and
 * `_courante` holds the running transaction, whose number tells a late answer from a current one.
 * The object can be destroyed during a wait, so coroutines test a guarded pointer before touching
 * it again.
 */
#include "secteurs/ecole/portail/suivi_paiement_frais.h"

#include <QPointer>
#include <QRegularExpression>

#include "core/ecrivain_json.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/minuterie.h"
#include "core/montants.h"
#include "core/seconde_unique.h"
#include "core/taches.h"
#include "paiements/passerelle_mobile_money.h"
#include "secteurs/ecole/portail/portail_parent_client.h"

namespace {
const QColor kOrangeSuiviFrais(0xFF, 0x98, 0x00);
const QColor kBleuSuiviFrais(0x21, 0x96, 0xF3);
const QColor kRougeSuiviFrais(0xF4, 0x43, 0x36);
const QColor kVertSuiviFrais(0x4C, 0xAF, 0x50);
const QColor kGrisBleuSuiviFrais(0x60, 0x7D, 0x8B);

}  // namespace

SuiviPaiementFrais::SuiviPaiementFrais(FraisAPayer frais, QObject* parent)
    : QObject(parent), _frais(std::move(frais)), _couleur(kGrisBleuSuiviFrais) {
  setObjectName(QStringLiteral("suiviPaiementFrais"));
  _annee = _frais.annee;
  // Until a balance has been loaded, the amount that came with the fee stands for both what is due
  // and what is left.
  _reste = _frais.montant;
  _du = _frais.montant;
  _payeur = _frais.telephone;
  if (montants::centimes(_frais.montant) > 0) _montantTexte = montants::formatFixe(_frais.montant, 2);
}

SuiviPaiementFrais::~SuiviPaiementFrais() { stopTimers(); }

// The gateway is sent CDF where the portal writes FC; another currency only goes to capitals,
// "usd" giving "USD".
QString SuiviPaiementFrais::codePasserelle(const QString& devise) {
  const QString d = devise.toUpper();
  return d == QLatin1String("FC") ? QStringLiteral("CDF") : d;
}

// Separators go first, then "+" or "00", then one leading 0: "0990 000 000" and "00243 990 000
// 000" both give "243990000000". A number that already starts with 243 returns early, so the
// prefix is not added twice.
QString SuiviPaiementFrais::numeroPasserelle(const QString& saisi) {
  QString n = saisi.trimmed();
  n.remove(QRegularExpression(QStringLiteral("[\\s.\\-]")));
  if (n.startsWith(QLatin1Char('+')))
    n.remove(0, 1);
  else if (n.startsWith(QLatin1String("00")))
    n.remove(0, 2);
  if (n.startsWith(QLatin1String("243"))) return n;
  if (n.startsWith(QLatin1Char('0'))) n.remove(0, 1);
  return QStringLiteral("243") + n;
}

std::optional<double> SuiviPaiementFrais::lireMontant(const QString& texte) {
  const QString t = texte.trimmed();
  // Only digits and one decimal mark: a thousands separator makes the amount unreadable.
  static const QRegularExpression motif(QStringLiteral("^\\d*([.,]\\d*)?$"));
  // "1250,50" passes the pattern; "1 250,50" and "1.250,50" do not.
  if (t.isEmpty() || !motif.match(t).hasMatch()) return std::nullopt;
  // How many decimals were typed ("5,001") is the payment's refusal to give, by name.
  return lecteurNombre::valeur(t);
}

// No value is not the same as 0: `chargerSolde` leaves a figure as it was when its field cannot be
// read.
std::optional<double> SuiviPaiementFrais::nombre(const QJsonValue& v) {
  if (v.isDouble()) return v.toDouble();
  if (v.isString()) return lecteurNombre::valeur(v.toString());
  return std::nullopt;
}

bool SuiviPaiementFrais::timersActifs() const {
  return (_compte && _compte->active()) || (_sondage && _sondage->active());
}

// Both timers are created with the first accepted request, so the pointers can still be null here.
void SuiviPaiementFrais::stopTimers() {
  if (_compte) _compte->arreter();
  if (_sondage) _sondage->arreter();
}

// Listeners are told at once, so callers change `_etat` before calling this.
void SuiviPaiementFrais::setStatut(const QString& texte, QColor couleur) {
  _statut = texte;
  _couleur = couleur;
  Q_EMIT change();
}

void SuiviPaiementFrais::choisirAnnee(const QString& annee) {
  if (annee == _annee) return;
  _annee = annee;
  majSolde();
}

void SuiviPaiementFrais::majSolde() {
  // A reload would overwrite `_reste` and the amount to pay, which must not move while a payment
  // is under way.
  if (occupe()) return;
  _soldeEnCours = true;
  Q_EMIT change();
  // Each request takes the next number. If one year is asked as 1 and another as 2, the late
  // answer to 1 changes nothing.
  lancerTache(chargerSolde(++_demandeSolde), QStringLiteral("solde d'un frais"));
}

QCoro::Task<> SuiviPaiementFrais::chargerSolde(quint64 demande) {
  QPointer<SuiviPaiementFrais> self(this);
  PortailParentClient::Champs c;
  c << qMakePair(QStringLiteral("idm"), _frais.idm)
    << qMakePair(QStringLiteral("matricule"), _frais.matricule)
    << qMakePair(QStringLiteral("frais_code"), _frais.code)
    << qMakePair(QStringLiteral("devise"), _frais.devise) << qMakePair(QStringLiteral("annee"), _annee);
  const ReponsePortail r =
      co_await PortailParentClient::connecte(QStringLiteral("get_solde_frais"), _frais.telephone, c);
  // `_soldeEnCours` stays set for an outdated answer, because the newer request is still running
  // and clears it itself.
  if (!self || demande != _demandeSolde) co_return;
  _soldeEnCours = false;
  // A failed answer keeps the previous figures and amount; only the loading mark goes.
  if (r.succes()) {
    const QJsonObject& o = r.objet;
    if (auto v = nombre(o.value(QStringLiteral("solde")))) _reste = *v;
    if (auto v = nombre(o.value(QStringLiteral("du")))) _du = *v;
    if (auto v = nombre(o.value(QStringLiteral("paye")))) _paye = *v;
    const auto plein = nombre(o.value(QStringLiteral("plein")));
    // Falls back to `_du`, which is why `du` is read before this.
    _plein = plein ? *plein : _du;
    _remise = portail::texte(o, QStringLiteral("remise"));
    _soldeCharge = true;
    // The balance replaces whatever amount was there. With nothing left the text is empty, which
    // `payer` reads as 0 and refuses.
    _montantTexte = montants::centimes(_reste) > 0 ? montants::formatFixe(_reste, 2) : QString();
  }
  Q_EMIT change();
}

QString SuiviPaiementFrais::nouvelleFacture() const {
  // Two presses within one second still get two numbers.
  const QDateTime m = secondeUnique(QStringLiteral("facture du portail"), horloge::maintenant());
  return QStringLiteral("FS") + m.toString(formatsDate::kHorodatage);
}

// Runs every check before it changes anything but the message, so a refused press leaves an
// earlier transaction and its timers as they were.
void SuiviPaiementFrais::payer() {
  // Paid and failed are final: a further payment needs a new sheet.
  if (occupe() || termine()) return;
  const QString numero = _payeur.trimmed();
  // An unreadable amount becomes 0 and meets the same refusal as zero.
  const double montant = lireMontant(_montantTexte).value_or(0);
  if (numero.isEmpty())
    return setStatut(QStringLiteral("Veuillez saisir le numéro qui paie."), kOrangeSuiviFrais);
  if (montants::centimes(montant) <= 0)
    return setStatut(QStringLiteral("Montant invalide."), kOrangeSuiviFrais);
  // The gateway takes cents: "10,001" is refused, never sent as typed.
  if (const lecteurNombre::MontantSaisi m =
          lecteurNombre::montant(_montantTexte, QStringLiteral("Montant à payer"));
      !m)
    return setStatut(m.refus, kOrangeSuiviFrais);
  // One cent above the balance is accepted: with 10.00 left, 10.01 passes and 10.02 is refused.
  // The comparison is made only when something is left.
  if (montants::centimes(_reste) > 0 && montants::centimes(montant) > montants::centimes(_reste) + 1)
    return setStatut(QStringLiteral("Le montant dépasse le reste dû (") +
                         montants::formatMontant(_reste, codePasserelle(_frais.devise)) +
                         QStringLiteral(")."),
                     kOrangeSuiviFrais);
  // A new transaction: an earlier one's timers stop, its status request in flight still counts.
  stopTimers();
  _enregistre = false;
  // The transaction keeps its own amount, currency, network and year, so a choice changed later on
  // the sheet does not alter what is recorded for it.
  Transaction t;
  t.numero = ++_transactions;
  t.facture = nouvelleFacture();
  t.montant = montant;
  t.devise = _frais.devise;
  t.reseau = _reseau;
  t.annee = _annee;
  // Set before the request leaves, since `envoyer` compares numbers when the answer arrives.
  _courante = t;
  _etat = Etat::Envoi;
  setStatut(QStringLiteral("Envoi de la demande de paiement…"), kBleuSuiviFrais);
  lancerTache(envoyer(t, corpsDemande(t, numeroPasserelle(numero))), QStringLiteral("paiement d'un frais"));
}

// `Amount`, `montantTotal` and `montantPaye` carry the same value, and the invoice number travels
// in `produit`. The currency is converted only here; `t.devise` keeps the portal's own code for
// the record.
QByteArray SuiviPaiementFrais::corpsDemande(const Transaction& t, const QString& numero) const {
  EcrivainJson j;
  j.debutObjet();
  j.cle(u"Amount").reel(t.montant);
  j.cle(u"Telephone").chaine(numero);
  j.cle(u"PayType").chaine(u"1");
  j.cle(u"CurrencyCode").chaine(codePasserelle(t.devise));
  j.cle(u"email").chaine(u"");
  j.cle(u"nom").chaine(_frais.nom);
  j.cle(u"adresse").chaine(u"");
  j.cle(u"modePaiement").chaine(t.reseau);
  j.cle(u"produit").chaine(t.facture);
  j.cle(u"montantTotal").reel(t.montant);
  j.cle(u"montantPaye").reel(t.montant);
  j.cle(u"idm").chaine(_frais.idm);
  j.cle(u"idsuc").chaine(_frais.idSuc);
  j.cle(u"nomClient").chaine(_frais.nom);
  j.cle(u"user").chaine(u"Parent");
  j.cle(u"soldeLivraison").entier(0);
  j.finObjet();
  return j.texte();
}

QCoro::Task<> SuiviPaiementFrais::envoyer(Transaction t, QByteArray corps) {
  QPointer<SuiviPaiementFrais> self(this);
  ReponseServeur r = co_await passerelleMobileMoney::demanderCorps(corps, 0);
  if (!self || t.numero != _courante.numero) co_return;
  if (!r.lireJson()) {
    // A request that fails to start goes back to Pret and not to Echoue, which is final, so the
    // person can press again. The two refusals below do the same.
    _etat = Etat::Pret;
    co_return setStatut(QStringLiteral("Connexion impossible. Réessayez."), kRougeSuiviFrais);
  }
  if (serveur::texte(r.json.value(QStringLiteral("ResponseStatus"))) != QLatin1String("Success")) {
    _etat = Etat::Pret;
    const QString raison = serveur::texte(r.json.value(QStringLiteral("ResponseError")));
    co_return setStatut(r.json.contains(QStringLiteral("ResponseError"))
                            ? raison
                            : QStringLiteral("Échec de l'initialisation du paiement."),
                        kRougeSuiviFrais);
  }
  // Stored in `_courante` and not only in the local copy, because `sonder` hands `_courante` to
  // each status request.
  _courante.transaction = serveur::texte(r.json.value(QStringLiteral("TransactionID")));
  if (_courante.transaction.isEmpty()) {
    _etat = Etat::Pret;
    co_return setStatut(QStringLiteral("Transaction non initialisée."), kRougeSuiviFrais);
  }
  _etat = Etat::Attente;
  _secondes = kSecondes;
  // Created and connected once, then reused by later transactions: connecting again would make
  // each tick count twice.
  if (!_compte) {
    _compte = new Minuterie(this);
    _compte->setRepetee(true);
    connect(_compte, &Minuterie::ecoulee, this, &SuiviPaiementFrais::tic);
    _sondage = new Minuterie(this);
    _sondage->setRepetee(true);
    connect(_sondage, &Minuterie::ecoulee, this, &SuiviPaiementFrais::sonder);
  }
  _compte->demarrer(horloge::delaiMs(1000));
  // The first status request leaves after one interval, not at once.
  _sondage->demarrer(horloge::delaiMs(5000));
  setStatut(QStringLiteral("En attente du PIN — validez le paiement sur le téléphone."), kOrangeSuiviFrais);
}

// Takes one off per tick and has the display refreshed. At zero both timers stop and the state
// returns to Pret, which allows a new attempt. A status request already on its way is not
// cancelled: if it brings "0", the payment is still confirmed.
void SuiviPaiementFrais::tic() {
  if (--_secondes > 0) {
    Q_EMIT change();
    return;
  }
  stopTimers();
  if (termine()) return;
  _etat = Etat::Pret;
  setStatut(QStringLiteral("Délai dépassé. Si vous avez payé, patientez puis vérifiez la situation."),
            kGrisBleuSuiviFrais);
}

void SuiviPaiementFrais::sonder() {
  if (termine()) {
    _sondage->arreter();
    return;
  }
  // The previous status request has not come back: this tick waits for it.
  if (_interrogation) return;
  // Passed by value, so the request keeps the facts of its own transaction even if `payer` starts
  // another meanwhile.
  lancerTache(interroger(_courante), QStringLiteral("statut d'un paiement de frais"));
}

QCoro::Task<> SuiviPaiementFrais::interroger(Transaction t) {
  QPointer<SuiviPaiementFrais> self(this);
  _interrogation = true;
  ReponseServeur r = co_await passerelleMobileMoney::statut(t.transaction, 0);
  if (!self) co_return;
  // Cleared ahead of the exits below, or a single unreadable answer would stop the poll for good.
  _interrogation = false;
  // A failed status request is asked again at the next tick.
  if (!r.lireJson()) co_return;
  const QJsonValue code = r.json.value(QStringLiteral("code"));
  // Only the texts "0" and "1" end a transaction; the number 0 is still pending.
  const QString c = code.isString() ? code.toString() : QString();
  const QString message = r.json.contains(QStringLiteral("message"))
                              ? serveur::texte(r.json.value(QStringLiteral("message")))
                              : QString();
  const bool courante = t.numero == _courante.numero;
  if (!courante) {
    // An earlier transaction paid after all: its own values are recorded, the newer one runs on.
    if (c == QLatin1String("0")) {
      co_await enregistrer(t);
      // Recording was a second wait, so the object is tested again before it emits.
      if (self) Q_EMIT paiementConfirme();
    }
    co_return;
  }
  if (termine()) co_return;
  if (c == QLatin1String("0")) co_return co_await confirmer(t);
  if (c == QLatin1String("1")) {
    stopTimers();
    _etat = Etat::Echoue;
    co_return setStatut(message.isEmpty() ? QStringLiteral("Paiement échoué.") : message, kRougeSuiviFrais);
  }
  // Once the countdown has run out, a pending answer must not replace the message that says so.
  if (occupe())
    setStatut(message.isEmpty() ? QStringLiteral("Validation par le réseau en cours…") : message,
              kOrangeSuiviFrais);
}

// The gateway has reported success by now, so the state ends at Paye whether or not the record
// went through; a failed record changes only `_enregistre` and the wording.
QCoro::Task<> SuiviPaiementFrais::confirmer(Transaction t) {
  QPointer<SuiviPaiementFrais> self(this);
  // Stopped before the wait: a countdown that reached zero during the recording would put the
  // state back to Pret.
  stopTimers();
  _etat = Etat::Enregistrement;
  setStatut(QStringLiteral("Paiement réussi. Enregistrement du reçu…"), kVertSuiviFrais);
  const bool ok = co_await enregistrer(t);
  if (!self) co_return;
  _enregistre = ok;
  _etat = Etat::Paye;
  setStatut(ok ? QStringLiteral("Paiement réussi et enregistré. Reçu disponible.")
               : QStringLiteral("Paiement réussi. Le reçu apparaîtra sous peu."),
            kVertSuiviFrais);
  Q_EMIT paiementConfirme();
}

QCoro::Task<bool> SuiviPaiementFrais::enregistrer(Transaction t) {
  // Copied before the wait: the follower may go with its sheet while the record is sent.
  const FraisAPayer f = _frais;
  PortailParentClient::Champs c;
  // The amount goes as text with two decimals, 25 as "25.00", and the currency as the portal
  // writes it, not as the gateway's code.
  c << qMakePair(QStringLiteral("idm"), f.idm) << qMakePair(QStringLiteral("id_suc"), f.idSuc)
    << qMakePair(QStringLiteral("matricule"), f.matricule) << qMakePair(QStringLiteral("facture"), t.facture)
    << qMakePair(QStringLiteral("frais_code"), f.code) << qMakePair(QStringLiteral("frais_label"), f.libelle)
    << qMakePair(QStringLiteral("montant"), montants::formatFixe(t.montant, 2))
    << qMakePair(QStringLiteral("devise"), t.devise) << qMakePair(QStringLiteral("mode"), t.reseau)
    << qMakePair(QStringLiteral("annee"), t.annee);
  // The transaction's invoice is the payment's own key: recorded once, however often it is asked.
  co_return co_await PortailParentClient::ecrireUneFois(
      QStringLiteral("enregistrer_paiement_frais"), f.telephone, c, QStringLiteral("frais:") + t.facture,
      PortailParentClient::delaiDe(QStringLiteral("enregistrer_paiement_frais")));
}
