// The till's writes and the read-only queries of FideliteService.
#include <QDebug>

#include "core/connexion_sqlite.h"
#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/options_tenant.h"
#include "core/plafonds.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/travailleur_base.h"
#include "fidelite/champs_fidelite.h"
#include "fidelite/fidelite_locale.h"
#include "fidelite/fidelite_reglages_service.h"
#include "fidelite/fidelite_repartition.h"
#include "fidelite/fidelite_service.h"

namespace {
// Picks between the two loyalty modes. In payerAvecPoints it decides which amount is converted to
// points, whether the remainder is rounded, and whether the invoice's gains are cancelled;
// reparerPointsProduit does nothing without it.
bool reseauPts() { return OptionsTenant::active(QStringLiteral("fidelite_reseau")); }

// The keys totauxParNature looks up in the server's reply, so a role added on the server stays out
// of the online totals until it is listed here. ACHAT is the role acheterPoints writes.
const QStringList& rolesNaturePts() {
  static const QStringList r{QStringLiteral("ENTREPRISE"), QStringLiteral("MONNAIE"),
                             QStringLiteral("ACHAT")};
  return r;
}

// A missing key and a value that is not an array both give an empty list, so callers need no check
// of their own.
QVariantList listePts(const QJsonObject& r, const char* cle) {
  const QJsonValue v = r.value(QLatin1String(cle));
  return v.isArray() ? v.toArray().toVariantList() : QVariantList();
}

// Folds "no answer" and "refused" into one false. Callers that must tell them apart, such as
// acheterPoints, test the optional themselves.
bool succesPts(const std::optional<QJsonObject>& r) { return r && serveur::status(*r); }

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is sent as "0.3", and 12.50 as "12.5".
QString decimalPts(double d) { return QString::number(d, 'g', 15); }
// Rounds halves away from zero: 12.346 becomes 1234.6, then 1235, then 12.35.
double arrondi2Pts(double d) { return double(std::llround(d * 100)) / 100; }
}  // namespace

namespace {
// The ledger row of one share of a sale.
Row ligneDePart(const CompteFidelite& compte, const QString& jour, const QString& facture,
                const QString& cleVente, const PartPoints& p, const QString& idm) {
  // The role's text is part of the row's id, so a sale key and a role always give the same id:
  // writing the same sale again names the same rows instead of making up new ones. It also means a
  // sale can hold only one share per role.
  const QString role = texteRole(p.role);
  // The buyer's own row carries the telephone and leaves the source columns empty. A row of any
  // other role does the reverse: it names the purchasing account as the source of the points and
  // has no telephone.
  const bool acheteur = p.role == RoleFidelite::acheteur;
  return fideliteChamps::rangee(
      "iu", QStringLiteral("FID_") + cleVente + QLatin1Char('_') + role, "client", p.client, "compte_iu",
      p.compteIu, "role", role, "source_compte_iu", acheteur ? QString() : compte.iu, "source_nom",
      acheteur ? QString() : compte.client, "date_operation", jour, "facture", facture, "telephone",
      acheteur ? compte.telephone : QString(), "type", QStringLiteral("Entree"), "user",
      preference::texte(QStringLiteral("nom")), "point", p.points, "status", QStringLiteral("0"), "etat",
      QStringLiteral("no"), "idm", idm, "id_suc", preference::texte(QStringLiteral("idsuc")));
}
}  // namespace

// An empty answer means that nothing was refused. Only the online path fills the list; a local
// write that fails surfaces as an exception instead, so callers cannot rely on the list alone.
QCoro::Task<QStringList> FideliteService::_ecrireParts(CompteFidelite compte, QString jour, QString facture,
                                                       QString cleVente, QList<PartPoints> parts) {
  QStringList refuses;
  const QString idm = preference::texte(QStringLiteral("idm"));
  if (!_enLigne()) {
    co_await _base();
    // The shares of one sale are one business event: all written, or none.
    DatabaseService::instance().transaction([&](Executor& tx) {
      // The rows go through tx, not through the service's own executor, because only writes made
      // on it belong to the transaction.
      for (const PartPoints& p : parts)
        fideliteLocale::ecrireLigne(tx, idm, ligneDePart(compte, jour, facture, cleVente, p, idm));
    });
    co_return refuses;
  }
  // Online each share is posted alone; one the server does not take is lost, as the till expects.
  for (const PartPoints& p : parts) {
    const QString action = QStringLiteral("points_enregistrer");
    const ChampsFormulaire champs = fideliteChamps::champs(
        "data", fideliteChamps::json(ligneDePart(compte, jour, facture, cleVente, p, idm),
                                     fideliteLocale::colonnesLigne()));
    // A missing reply counts as a refusal too, though the server may have stored the row before
    // the connection dropped. The loop carries on after a refusal, so later shares can still be
    // accepted.
    if (!succesPts(co_await _post(action, champs))) refuses.append(texteRole(p.role));
  }
  co_return refuses;
}

// Answers the buyer's share only, not the total handed out. When parRole is given its points are
// used and totalPoints is ignored; otherwise totalPoints is split between the roles.
QCoro::Task<double> FideliteService::crediterAchat(CompteFidelite compte, QString jour, QString facture,
                                                   QString cleVente, std::optional<PointsParRole> parRole,
                                                   double totalPoints) {
  std::optional<CompteFidelite> p1, p2;
  // Sponsors are read again from their ids, so that the rows carry their current names. One that
  // is not found is passed on with an empty id and name, exactly like an account without a
  // sponsor.
  if (!compte.parrainIu.isEmpty()) p1 = co_await parIu(compte.parrainIu);
  if (!compte.parrain2Iu.isEmpty()) p2 = co_await parIu(compte.parrain2Iu);
  const QString p1Iu = p1 ? p1->iu : QString(), p1Nom = p1 ? p1->client : QString();
  const QString p2Iu = p2 ? p2->iu : QString(), p2Nom = p2 ? p2->client : QString();
  // Mind the argument order: both calls take the second sponsor's id and name before the first's,
  // while the points go buyer, first sponsor, second sponsor. All the identities are plain
  // strings, so a swap would compile and credit the wrong person.
  const QList<PartPoints> parts =
      parRole ? RepartitionPoints::depuisProduit(compte.iu, compte.client, p2Iu, p2Nom, p1Iu, p1Nom,
                                                 parRole->acheteur, parRole->parrain1, parRole->parrain2)
              : RepartitionPoints::repartir(compte.iu, compte.client, p2Iu, p2Nom, p1Iu, p1Nom, totalPoints);
  if (parts.isEmpty()) co_return 0.0;
  const QStringList refuses = co_await _ecrireParts(compte, jour, facture, cleVente, parts);
  // The buyer was credited nothing if this share was refused, even when the sponsors' shares went
  // through. A refused sponsor's share does not change the answer.
  if (refuses.contains(texteRole(RoleFidelite::acheteur))) co_return 0.0;
  for (const PartPoints& p : parts)
    if (p.role == RoleFidelite::acheteur) co_return p.points;
  co_return 0.0;
}

// Credits kept change as points to the account alone, with no share for sponsors. The answer is
// the amount carried by the written share rather than the argument, and 0 if there was nothing to
// write or the server did not take it.
QCoro::Task<double> FideliteService::crediterMonnaie(CompteFidelite compte, QString jour, QString facture,
                                                     QString cleVente, double points) {
  const QList<PartPoints> parts = RepartitionPoints::monnaieGardee(compte.iu, compte.client, points);
  if (parts.isEmpty()) co_return 0.0;
  if (!(co_await _ecrireParts(compte, jour, facture, cleVente, parts)).isEmpty()) co_return 0.0;
  co_return parts.first().points;
}

double FideliteService::pointsDepenses(double argent, double soldePoints) {
  if (argent <= 0 || soldePoints <= 0) return 0;
  const double valeur = _valeurEnArgent(soldePoints).first;
  // Without a value for the points there is no rate; this also keeps the division below away from
  // zero.
  if (valeur <= 0) return 0;
  // Compared in cents because a balance's exact value may fall between two cents: 10.00 paid
  // against a value of 10.004 must empty the balance and not leave a crumb of a point behind.
  if (montants::centimes(argent) >= montants::centimes(valeur)) return soldePoints;
  const double points =
      double(RepartitionPoints::enUnites(soldePoints * argent / valeur)) / double(RepartitionPoints::kUnites);
  // Rounding to whole units must not spend more than the balance holds.
  return std::min(points, soldePoints);
}

// Takes the whole balance out under one ledger id and puts the remainder back under another.
// Answers the points spent, or 0 if nothing was paid, and throws plafonds::Depasse when a ceiling
// refuses, so callers must handle both.
QCoro::Task<double> FideliteService::payerAvecPoints(QString client, QString compteIu, QString jour,
                                                     QString facture, QString cleVente, QString telephone,
                                                     double argentEnPoints, double soldePoints,
                                                     double totalFacture, double /*valeurSolde*/) {
  // The balance's value is read again from the settings, by the rate pointsDepenses counts with.
  const QString idm = preference::texte(QStringLiteral("idm"));
  // These cases answer 0 before any row or request is made, the same answer as a payment the
  // server did not accept.
  if (soldePoints <= 0 || facture.trimmed().isEmpty() || idm.isEmpty()) co_return 0.0;
  const bool reseau = reseauPts();
  // Simple loyalty is handed the money paid as the invoice's total.
  const double utilises = pointsDepenses(reseau ? argentEnPoints : totalFacture, soldePoints);
  const double reste = soldePoints - utilises;
  // In network mode the remainder is kept to two decimals: 100 points less 33.333 leaves 66.67.
  // Simple loyalty keeps it unrounded. The points answered as spent are not adjusted for this
  // rounding.
  const double reliquat = reseau ? arrondi2Pts(reste) : reste;
  // Both ids derive from the sale key, so a repeated payment of the same sale names the same two
  // rows. For a key "V7" they are FID_V7_SOR and FID_V7_SLD.
  const QString iuSortie = QStringLiteral("FID_") + cleVente + QStringLiteral("_SOR");
  const QString iuSolde = QStringLiteral("FID_") + cleVente + QStringLiteral("_SLD");
  const QString user = preference::texte(QStringLiteral("nom"));
  if (_enLigne()) {
    const QString action = QStringLiteral("points_payer");
    // The server receives the balance and the remainder, not the points spent. A remainder of zero
    // or less is sent as an empty string, not as "0".
    const ChampsFormulaire champs = fideliteChamps::champs(
        "client", client, "compte_iu", compteIu, "telephone", telephone, "facture", facture, "iu_sortie",
        iuSortie, "iu_solde", iuSolde, "date_operation", jour, "user", user, "solde", decimalPts(soldePoints),
        "reliquat", reliquat > 0 ? decimalPts(reliquat) : QString(), "annuler_gains",
        reseau ? QStringLiteral("oui") : QStringLiteral("non"));
    // Three outcomes follow: a refusal flagged "depasse" throws, any other refusal or no reply
    // answers 0, and an accepted payment answers the points used.
    const auto r = co_await _post(action, champs);
    // The firm's ceiling refused it: its reason is the cashier's to read.
    if (r && !serveur::status(*r) && r->value(QStringLiteral("depasse")).toBool())
      throw plafonds::Depasse(serveur::message(*r));
    co_return succesPts(r) ? utilises : 0.0;
  }
  fideliteLocale::Paiement p;
  p.base = fideliteChamps::rangee("client", client, "compte_iu", compteIu, "date_operation", jour, "facture",
                                  facture, "idm", idm, "id_suc", preference::texte(QStringLiteral("idsuc")),
                                  "user", user, "telephone", telephone);
  p.iuSortie = iuSortie;
  p.iuSolde = iuSolde;
  // The full balance, not the points used: the exit closes everything, and the remainder reopens
  // what is left.
  p.solde = soldePoints;
  p.reliquat = reliquat;
  p.annulerGains = reseau;
  // Drawn from the server first, so that two devices cannot both spend the balance.
  QList<plafonds::Demande> demandes;
  // The ceiling is tracked by account id, so a payment known only by client and telephone draws
  // nothing. The amount drawn is the whole balance, matching the exit row whose id it bears.
  if (!compteIu.trimmed().isEmpty())
    demandes << plafonds::Demande{
        QString::fromLatin1(fideliteLocale::kPlafondPoints), compteIu.trimmed(), iuSortie, soldePoints, {}};
  const plafonds::Issue issue = co_await plafonds::tirer(demandes);
  // Set up before the database is opened, so that an exception from there up to fait() leaves the
  // scope with the draw still marked as unfinished.
  plafonds::RenduSiEchec rendu(issue, demandes);
  co_await _base();
  // One business event: a failure midway must not close the balance and lose the remainder.
  DatabaseService::instance().transaction([&](Executor& tx) {
    // payer answers a reason when it refuses. Throwing it from inside the transaction makes the
    // whole payment fail, with the same exception type as the online path, so callers handle one
    // case.
    if (const QString non = fideliteLocale::payer(tx, idm, p); !non.isEmpty()) throw plafonds::Depasse(non);
  });
  // Must stay after the transaction: reached earlier, it would mark the draw as used for a payment
  // that could still fail.
  rendu.fait();
  co_return utilises;
}

// Answers how many gains were cancelled. A 0 can mean a blank invoice, an unknown firm, a refusal,
// no reply, or simply nothing to cancel.
QCoro::Task<int> FideliteService::annulerGainsFacture(QString facture) {
  facture = facture.trimmed();
  const QString idm = preference::texte(QStringLiteral("idm"));
  if (facture.isEmpty() || idm.isEmpty()) co_return 0;
  if (_enLigne()) {
    const QString action = QStringLiteral("points_annuler_gains");
    const ChampsFormulaire champs = fideliteChamps::champs("facture", facture);
    const auto r = co_await _post(action, champs);
    if (!succesPts(r)) co_return 0;
    bool ok = false;
    // The count is read through text, and one that does not parse as an integer becomes 0 even
    // though the server accepted the request.
    const int nb = serveur::texte(r->value(QStringLiteral("nb"))).toInt(&ok);
    co_return ok ? nb : 0;
  }
  Executor* db = co_await _base();
  co_return fideliteLocale::annulerGains(*db, idm, facture);
}

// Sells points for money. On success the answer has no message and holds the points credited; on
// failure it has the message to show and 0 points. The checks run before anything is written.
QCoro::Task<ResultatAchatPoints> FideliteService::acheterPoints(CompteFidelite compte, QString modePaiement,
                                                                double montant) {
  if (montant <= 0) co_return ResultatAchatPoints{QStringLiteral("Saisissez le montant versé."), 0};
  const double valeur = FideliteReglagesService::valeurDuPoint();
  if (valeur <= 0)
    co_return ResultatAchatPoints{
        QStringLiteral(
            "La valeur du point n'est pas réglée : impossible de savoir combien de points ce montant "
            "représente. Elle se règle dans Profil, section « Fidélité des clients »."),
        0};
  const double points = RepartitionPoints::pointsPourArgent(montant, valeur);
  // A positive amount can still be too small to convert into points, hence a separate message from
  // the one for a missing amount.
  if (points <= 0)
    co_return ResultatAchatPoints{QStringLiteral("Ce montant ne représente pas un seul point."), 0};
  const QString idm = preference::texte(QStringLiteral("idm"));
  if (idm.isEmpty())
    co_return ResultatAchatPoints{QStringLiteral("Entreprise inconnue sur cet appareil."), 0};
  // The id is new on every call, unlike the ids of a sale's rows, so calling twice records two
  // purchases. The invoice is left empty, which keeps this row out of reach of
  // annulerGainsFacture, since that refuses a blank invoice.
  Row l = fideliteChamps::rangee(
      "iu", newIu(preference::texte(QStringLiteral("id"))), "client", compte.client, "compte_iu", compte.iu,
      "role", QStringLiteral("ACHAT"), "source_compte_iu", QString(), "source_nom", QString(),
      "date_operation", horloge::maintenant().date().toString(formatsDate::kJourStocke), "facture", QString(),
      "telephone", compte.telephone, "type", QStringLiteral("Entree"), "user",
      preference::texte(QStringLiteral("nom")), "point", points, "montant", montant, "mode_paiement",
      modePaiement.trimmed(), "status", QStringLiteral("0"), "etat", QStringLiteral("no"), "idm", idm,
      "id_suc", preference::texte(QStringLiteral("idsuc")));
  if (_enLigne()) {
    const QString action = QStringLiteral("points_enregistrer");
    const ChampsFormulaire champs =
        fideliteChamps::champs("data", fideliteChamps::json(l, fideliteLocale::colonnesLigne()));
    const auto r = co_await _post(action, champs);
    // No reply and a refusal are kept apart here because the cashier is given a different message
    // for each.
    if (!r)
      co_return ResultatAchatPoints{QStringLiteral("Serveur injoignable : aucun point n'a été crédité."), 0};
    if (!serveur::status(*r)) {
      const QString m = serveur::message(*r);
      co_return ResultatAchatPoints{m.isEmpty() ? QStringLiteral("Le serveur a refusé l'enregistrement.") : m,
                                    0};
    }
    co_return ResultatAchatPoints{std::nullopt, points};
  }
  Executor* db = co_await _base();
  try {
    // The full row is tried first. Any exception leads to the retry, whatever its cause; if the
    // columns were not the reason, the second attempt most likely fails too, and its error is the
    // one shown.
    fideliteLocale::ecrireLigne(*db, idm, l);
  } catch (const std::exception&) {
    // A ledger from before the money columns.
    l.remove(QStringLiteral("montant"));
    // After this the points are still credited, but the ledger row no longer records the money
    // paid or how it was paid.
    l.remove(QStringLiteral("mode_paiement"));
    try {
      fideliteLocale::ecrireLigne(*db, idm, l);
    } catch (const std::exception& e) {
      co_return ResultatAchatPoints{QStringLiteral("L'enregistrement n'a pas abouti : ") + texteErreur(e), 0};
    }
  }
  co_return ResultatAchatPoints{std::nullopt, points};
}

// One-time repair, remembered by a preference. It copies a product's points into its buyer's
// points where those are missing: point 5 with point_acheteur NULL or 0 becomes 5 and 5. Outside
// network mode it leaves without setting the flag, so it can still run once that mode is turned
// on.
QCoro::Task<int> FideliteService::reparerPointsProduit() {
  auto& prefs = PreferencesStore::instance();
  const QString idm = preference::texte(QStringLiteral("idm"));
  if (prefs.getBool(QStringLiteral("fid_reparation_points_v1")).value_or(false) || !reseauPts() ||
      idm.isEmpty())
    co_return 0;
  int n = 0;
  try {
    Executor* db = co_await _base();
    // COALESCE makes NULL count as 0 on both sides, so products with no points at all are left
    // alone, as are buyer's points already set.
    n = db->rawUpdate(
        QStringLiteral("UPDATE produits SET point_acheteur = point, etat = 'no' WHERE idm = ? AND "
                       "COALESCE(point_acheteur, 0) = 0 AND COALESCE(point, 0) <> 0"),
        {idm});
    // Set only after the update has gone through; an exception before this line leaves the repair
    // to be tried again at the next call.
    prefs.setBool(QStringLiteral("fid_reparation_points_v1"), true);
  } catch (const std::exception&) {
    co_return 0;
  }
  co_return n;
}

// ---------------------------------------------------------------- queries

QCoro::Task<QVariantMap> FideliteService::historiqueCompte(CompteFidelite compte) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  // Both lists are present even when empty, so readers can use the keys without checking for them.
  const QVariantMap vide = fideliteChamps::rangee("achats", QVariantList(), "points", QVariantList());
  if (idm.isEmpty()) co_return vide;
  if (_enLigne()) {
    const QString action = QStringLiteral("historique_compte");
    const ChampsFormulaire champs =
        fideliteChamps::champs("iu", compte.iu, "client", compte.client, "telephone", compte.telephone,
                               "limite", QStringLiteral("50"));
    const auto r = co_await _post(action, champs);
    if (!succesPts(r)) co_return vide;
    co_return fideliteChamps::rangee("achats", listePts(*r, "achats"), "points", listePts(*r, "points"));
  }
  Executor* db = co_await _base();
  // The limit of 50 matches the one sent to the server; change the two together or the history
  // will differ between modes.
  co_return fideliteLocale::historique(*db, idm, compte.client, compte.iu, compte.telephone, 50);
}

namespace {
// Not coroutines: no frame holds the jobs' lambdas.
QCoro::Task<Rows> rapportSurFilPts(QString idm, QString debut, QString fin, QString suc) {
  // The lambda copies its arguments because the job runs on another thread, possibly after this
  // function has returned. It must query through the connection it is handed, not through the
  // executor from _base().
  return FideliteService::_travailleur().executer(
      [=](ConnexionSqlite& c) { return fideliteLocale::rapport(c, idm, debut, fin, suc); });
}

QCoro::Task<QVariantMap> naturesSurFilPts(QString idm, QString debut, QString fin, QString suc) {
  return FideliteService::_travailleur().executer(
      [=](ConnexionSqlite& c) { return fideliteLocale::totauxParNature(c, idm, debut, fin, suc); });
}
}  // namespace

// An online failure gives an empty report, which looks the same as a period without points; a
// local failure reaches the caller as an exception.
QCoro::Task<Rows> FideliteService::rapportPoints(QString debut, QString fin, QString succursale) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  if (idm.isEmpty()) co_return Rows();
  if (_enLigne()) {
    const QString action = QStringLiteral("points_rapport");
    const ChampsFormulaire champs = fideliteChamps::champs("suc", succursale, "debut", debut, "fin", fin);
    const auto r = co_await _post(action, champs);
    Rows lignes;
    if (succesPts(r) && r->value(QStringLiteral("data")).isArray())
      for (const QVariant& v : r->value(QStringLiteral("data")).toArray().toVariantList())
        lignes.append(v.toMap());
    co_return lignes;
  }
  // The result is dropped on purpose: the wait only ensures that the base is ready before the
  // worker reads it.
  co_await _base();
  co_return co_await rapportSurFilPts(idm, debut, fin, succursale);
}

// A role missing from the map has a total of zero or was not read, so readers should default to 0.
// Failures in either mode give an empty map rather than an error.
QCoro::Task<QVariantMap> FideliteService::totauxParNature(QString debut, QString fin, QString succursale) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  QVariantMap totaux;
  if (idm.isEmpty()) co_return totaux;
  if (_enLigne()) {
    const QString action = QStringLiteral("points_totaux_nature");
    const ChampsFormulaire champs = fideliteChamps::champs("debut", debut, "fin", fin, "suc", succursale);
    const auto r = co_await _post(action, champs);
    if (!succesPts(r)) co_return totaux;
    for (const QString& role : rolesNaturePts()) {
      // Zero and unreadable totals are both left out: a reply with ENTREPRISE 12 and MONNAIE 0
      // yields ENTREPRISE alone.
      const double t = lecteurNombre::valeur(r->value(role).toVariant()).value_or(0);
      if (t != 0) totaux.insert(role, t);
    }
    co_return totaux;
  }
  // Unlike rapportPoints, a local read error is logged and swallowed here, so the caller carries
  // on with no totals.
  try {
    co_await _base();
    totaux = co_await naturesSurFilPts(idm, debut, fin, succursale);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Points par nature non lus : ") + texteErreur(e);
  }
  co_return totaux;
}

// Covers all branches: the branch is sent empty online, and the local query takes none. Online, 0
// also stands for a failed request or an unreadable total, while a local error is thrown.
QCoro::Task<double> FideliteService::monnaieGardeeEntre(QString debut, QString fin) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  if (idm.isEmpty()) co_return 0.0;
  if (_enLigne()) {
    const QString action = QStringLiteral("points_monnaie_total");
    const ChampsFormulaire champs = fideliteChamps::champs("debut", debut, "fin", fin, "suc", QString());
    const auto r = co_await _post(action, champs);
    co_return succesPts(r) ? lecteurNombre::valeur(r->value(QStringLiteral("total")).toVariant()).value_or(0)
                           : 0;
  }
  Executor* db = co_await _base();
  co_return fideliteLocale::monnaieEntre(*db, idm, debut, fin);
}
