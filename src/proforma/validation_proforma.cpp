/*
 * Reads a user's open basket, suggests customers, adds up the amounts and turns the basket into a
 * numbered pro-forma, through the server when `enLigne` is set and in the local database
 * otherwise. Locally, open lines have status '3' and carry the user's id in `facture`; validation
 * replaces that id with the chosen number and sets status '0'. The number is first looked up, then
 * claimed through uneFois, and only then written in a transaction. Both routes store the hand-over
 * values last, once nothing has failed.
 */
#include "proforma/validation_proforma.h"
#include "core/lecteur_nombre.h"

#include <QDebug>
#include <QJsonObject>
#include <algorithm>

#include "core/database_service.h"
#include "core/devises_entreprise.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/evenement_refuse.h"
#include "core/executor.h"
#include "core/iu_util.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/taux_change.h"
#include "core/transmission_recu.h"
#include "core/une_fois.h"
#include "vente/ecriture_vente.h"

namespace validationProforma {
namespace {
// Called after success only, so a refused validation leaves the hand-over of the previous
// pro-forma in place.
void ecrireRemise(const SaisieValidation& s) {
  TransmissionRecu h;
  h.facture = s.numero;
  h.client = s.client;
  h.ecrire();
  auto& prefs = PreferencesStore::instance();
  prefs.ecrireEnLot([&] {
    prefs.setString(QStringLiteral("phone_client"), s.tel);
    prefs.setString(QStringLiteral("email_client"), s.detail);
    prefs.setString(QStringLiteral("dev_client"), s.devise);
  });
}

// Works on its own copy of the row. Text that does not read as a number becomes 0, while a column
// the row lacks is not added.
Row nombres(Row l) {
  for (const char* c : {"qte", "pv", "remise", "tva", "tot_pv", "tot_pa", "pa"})
    if (l.contains(QLatin1String(c)))
      l.insert(QLatin1String(c), lecteurNombre::valeur(l.value(QLatin1String(c))).value_or(0));
  return l;
}
}  // namespace
}  // namespace validationProforma

namespace validationProforma {

QCoro::Task<Rows> chercherVentes(ReglagesProforma r) {
  Rows lignes;
  if (r.enLigne) {
    // As in the local query, `facture` carries the user's id here, because an open basket has no
    // number yet.
    const ChampsFormulaire champs{{QStringLiteral("idm"), r.idm},
                                  {QStringLiteral("id_suc"), r.idSuc},
                                  {QStringLiteral("facture"), r.idUser}};
    const QJsonValue v = co_await proformaApi::appelerLeServeur(QStringLiteral("get_proforma_list"), champs);
    lignes = proformaApi::lignesReponse(v);
  } else {
    Executor* db = co_await DatabaseService::instance().database();
    lignes =
        db->rawQuery(QStringLiteral("SELECT * FROM proforma WHERE facture = ? AND status = '3' AND idm = ? "
                                    "AND id_suc = ? ORDER BY id"),
                     {r.idUser, r.idm, r.idSuc});
  }
  // Rows of both routes pass through here, so callers get numeric amounts whatever the source
  // stored or sent.
  for (Row& l : lignes) l = nombres(std::move(l));
  co_return lignes;
}

QCoro::Task<Rows> rechercherClients(ReglagesProforma r, QString texte) {
  if (r.enLigne) {
    const ChampsFormulaire champs{{QStringLiteral("idm"), r.idm},
                                  {QStringLiteral("id_suc"), r.idSuc},
                                  {QStringLiteral("query"), texte}};
    const QJsonValue v = co_await proformaApi::appelerLeServeur(QStringLiteral("search_clients"), champs);
    co_return proformaApi::lignesReponse(v);
  }
  Executor* db = co_await DatabaseService::instance().database();
  // The text is bound inside the pattern, so a % or _ typed by the user acts as a wildcard, and an
  // empty text matches every named customer of the branch.
  co_return db->rawQuery(
      QStringLiteral("SELECT client, tel, adresse FROM clients WHERE client LIKE ? AND idm = ? "
                     "AND id_suc = ? LIMIT 5"),
      {QLatin1Char('%') + texte + QLatin1Char('%'), r.idm, r.idSuc});
}

// The discount and the tax are amounts for the whole line, not per unit: pv 10, qte 3, tva 4.8 and
// remise 2 give 30 + 4.8 - 2 = 32.8.
double totalLigne(const Row& l) {
  const auto n = [&](const char* c) { return lecteurNombre::valeur(l.value(QLatin1String(c))).value_or(0); };
  return n("pv") * n("qte") + n("tva") - n("remise");
}

// Each line goes in with its own currency and a gross amount, pv × qte, since the discount and tax
// are passed apart. The rate is read from the preferences at each call, so the same lines can
// total differently after it changes.
TotauxProforma _calculateTotalGeneral(const Rows& lignes, const QString& devise) {
  QList<MontantsLigneProforma> m;
  m.reserve(lignes.size());
  for (const Row& l : lignes)
    m.append({enTexte::champ(l, "devise"), lecteurNombre::champ(l, "pv") * lecteurNombre::champ(l, "qte"),
              lecteurNombre::champ(l, "remise"), lecteurNombre::champ(l, "tva")});
  return totauxProforma::calculer(m, devise, devisesEntreprise::deFirme(), tauxChange::preference());
}

QCoro::Task<std::optional<RefusValidation>> traiterEnregistrement(ReglagesProforma r, SaisieValidation s) {
  // An empty number could never be printed again and would block the next empty one.
  if (s.numero.isEmpty()) co_return RefusValidation{QStringLiteral("Numéro de facture"), kNumeroVide};
  if (r.enLigne) {
    ChampsFormulaire champs{{QStringLiteral("idm"), r.idm},
                            {QStringLiteral("id_suc"), r.idSuc},
                            {QStringLiteral("client"), s.client},
                            {QStringLiteral("tel"), s.tel},
                            {QStringLiteral("detail"), s.detail},
                            {QStringLiteral("facture"), s.numero},
                            {QStringLiteral("devise"), s.devise},
                            // The server holds every device's open baskets: this user's is validated.
                            {QStringLiteral("panier"), ReglagesProforma::prefOuNo("id")}};
    uneFois::signer(champs);
    try {
      co_await proformaApi::appelerLeServeur(QStringLiteral("validate_proforma"), champs);
    } catch (const std::exception& e) {
      // The declaration's own refusal is tested first and shown word for word, with whatever
      // follows its opening. Another message saying the number exists gets the standard text, and
      // the rest is shown behind "Erreur : ".
      const QString t = texteErreur(e);
      co_return RefusValidation{
          QStringLiteral("Enregistrement impossible"),
          t.startsWith(QString::fromUtf8(uneFois::parNom(QLatin1String(uneFois::kNumeroProforma))->dejaFait))
              ? t
              : (t.contains(QStringLiteral("existe déjà")) ? kNumeroExistant
                                                           : QStringLiteral("Erreur : ") + t)};
    }
    ecrireRemise(s);
    co_return std::nullopt;
  }

  auto& db = DatabaseService::instance();
  // The database must be ready before the direct rawQuery and transaction calls below.
  co_await db.database();
  // The number is the branch's: decided by the declaration the server applies at the push.
  const uneFois::Evenement& e = *uneFois::parNom(QLatin1String(uneFois::kNumeroProforma));
  // One key serves the candidate row, the claim and the UPDATE, which ties the stored lines to the
  // event that was claimed.
  const QString cle = newIu();
  const Row validee{{QStringLiteral("id_suc"), r.idSuc},
                    {QStringLiteral("facture"), s.numero},
                    {QStringLiteral("status"), QStringLiteral("0")},
                    {QString::fromLatin1(evenementRefuse::kColonne), cle}};
  // No filter on status: the two tests below need the open baskets as well as the validated
  // pro-formas under this number.
  const Rows tenues = db.rawQuery(
      QStringLiteral("SELECT id_suc, facture, status, cle_evenement FROM proforma WHERE facture = ? "
                     "AND idm = ? AND id_suc = ?"),
      {s.numero, r.idm, r.idSuc});
  // An open basket's lines carry their user's number until validated: that number is not free either.
  const bool panierOuvert = std::any_of(tenues.cbegin(), tenues.cend(), [](const Row& l) {
    return l.value(QStringLiteral("status")).toString() == QLatin1String("3");
  });
  // Leaving here needs no undoing, as nothing has been claimed or written yet.
  if (panierOuvert || uneFois::tenuePar(e, tenues, validee))
    co_return RefusValidation{QStringLiteral("Numéro existant"), kNumeroExistant};
  uneFois::Issue issue = uneFois::Issue::SansReponse;
  const uneFois::Demande prise{uneFois::kNumeroProforma,
                               uneFois::choses(e, QJsonObject::fromVariantMap(validee)),
                               cle,
                               {},
                               0,
                               s.devise,
                               QStringLiteral("Pro forma n° ") + s.numero};
  // Only an ErreurMeruva becomes a refusal about the number; any other exception from the claim
  // goes up to the caller.
  QString refus;
  try {
    issue = co_await uneFois::prendre(prise);
  } catch (const ErreurMeruva& x) {
    refus = x.message();
  }
  if (!refus.isEmpty()) co_return RefusValidation{QStringLiteral("Numéro existant"), refus};
  // Created once the claim has been made and told fait() only after the transaction returns, so an
  // exception in between reaches the guard's destructor without that call.
  uneFois::RenduSiEchec rendu(issue, prise);
  try {
    const proprietaires::Portee portee(proprietaires::Proprietaire::proforma);
    db.transaction([&](Executor& tx) {
      const Rows connu =
          tx.rawQuery(QStringLiteral("SELECT 1 FROM clients WHERE client = ? LIMIT 1"), {s.client});
      // A customer is added only when no row bears the name. A known one keeps its stored phone
      // and email, and the values typed now go to the pro-forma alone.
      if (connu.isEmpty())
        ecritureVente::inscrireClient(
            tx, s.client, r.idm, r.idSuc, newIu(),
            {{"tel", s.tel}, {"email", s.detail}, {"adresse", ecritureVente::kInconnu}, {"status", 0}});
      // The WHERE still looks for the user's id in `facture` while the SET writes the number
      // there, so all the user's open lines move together in one statement. Values are bound by
      // position: six for the SET, then three for the WHERE. `operation` receives the currency and
      // `mode_paiement` the detail text.
      return tx.rawUpdate(
          QStringLiteral(
              "UPDATE proforma SET status = '0', client = ?, tel_client = ?, facture = ?, "
              "operation = ?, mode_paiement = ?, etat = 'no', cle_evenement = ? WHERE status = '3' "
              "AND facture = ? AND idm = ? AND id_suc = ?"),
          {s.client, s.tel, s.numero, s.devise, s.detail, cle, r.idUser, r.idm, r.idSuc});
    });
    rendu.fait();
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur validation proforma: ") + texteErreur(e);
    co_return RefusValidation{QStringLiteral("Enregistrement impossible"),
                              QStringLiteral("Erreur : ") + texteErreur(e)};
  }
  ecrireRemise(s);
  co_return std::nullopt;
}

}  // namespace validationProforma
