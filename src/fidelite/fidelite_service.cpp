/*
 * Manages loyalty accounts, their sponsors, their secret codes and the points balance, either on
 * the server or in the local database. Each operation asks _enLigne() which side to use: the
 * server path goes through _post(), the local one through fideliteLocale with the executor from
 * _base(). Changes to an account are checked first, then written as a row of columns, and come
 * back as a result holding either a refusal text or the updated account. An account stores copies
 * of its sponsor and of its sponsor's sponsor, so a change of sponsor must rewrite both levels.
 */
#include "fidelite/fidelite_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QRandomGenerator>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/options_tenant.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/travailleur_base.h"
#include "fidelite/champs_fidelite.h"
#include "fidelite/fidelite_locale.h"
#include "fidelite/fidelite_reglages_service.h"
#include "fidelite/fidelite_repartition.h"

const QString FideliteService::kChemin = QStringLiteral("/meruva/mob/api_fidelite_comptes.php");
const QString FideliteService::kAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");

namespace {
// Part of the stored format: verifierCode() recomputes with the current count, so changing it
// would make every code already saved fail.
constexpr int kIterationsEmpreinte = 12000;
// Bounds the climb in motifSiBoucle(), which costs one account read per step.
constexpr int kEtapesBoucle = 10;
const QString kActionModifier = QStringLiteral("modifier");
const QString kActionReinitialiser = QStringLiteral("reinitialiser");
const QString kMsgInjoignableCode = QStringLiteral("Serveur injoignable : le code n'a pas été changé.");
const QString kMsgRefusChangement = QStringLiteral("Le serveur a refusé le changement.");
const QString kMsgEntrepriseInconnue = QStringLiteral("Entreprise inconnue sur cet appareil.");
const QString kMsgPropreParrain = QStringLiteral("Un client ne peut pas être son propre parrain.");
const QString kMsgIntrouvable = QStringLiteral("Compte introuvable sur cet appareil.");
const QString kMsgTelephonePris = QStringLiteral("Ce numéro de téléphone a déjà un compte de fidélité.");
const QString kMsgNomObligatoire = QStringLiteral("Le nom du client est obligatoire.");
const QString kMsgCodeCourt = QStringLiteral("Le code secret doit faire au moins 4 chiffres.");
const QString kMsgCodesDifferents = QStringLiteral("Les deux saisies du code secret ne sont pas identiques.");

QString idmFid() { return preference::texte(QStringLiteral("idm")); }
QString aujourdhuiFid() { return horloge::maintenant().date().toString(formatsDate::kJourStocke); }
bool reseauFid() { return OptionsTenant::active(QStringLiteral("fidelite_reseau")); }

// Anything other than an array, including an absent field, becomes an empty list, so callers can
// loop without a test.
QVariantList listeJson(const QJsonValue& v) {
  return v.isArray() ? v.toArray().toVariantList() : QVariantList();
}

bool succesFid(const std::optional<QJsonObject>& r) { return r && serveur::status(*r); }

// Prefers the server's own explanation. The default serves when there is no answer, no message
// field, or an empty message.
QString messageOu(const std::optional<QJsonObject>& r, const QString& defaut) {
  if (r && r->contains(QStringLiteral("message"))) {
    const QString m = serveur::message(*r);
    if (!m.isEmpty()) return m;
  }
  return defaut;
}

}  // namespace

// ---------------------------------------------------------------- records

CompteFidelite CompteFidelite::depuis(const Row& l) {
  // A NULL column and a column missing from the row both read as an empty string, so partial rows
  // are accepted.
  auto t = [&](const char* c) {
    const QVariant v = l.value(QLatin1String(c));
    return v.isNull() ? QString() : v.toString();
  };
  CompteFidelite c;
  c.iu = t("iu");
  c.numero = t("numero");
  c.client = t("client");
  c.telephone = t("telephone");
  c.parrainIu = t("parrain_iu");
  c.parrainNom = t("parrain_nom");
  c.parrain2Iu = t("parrain2_iu");
  c.parrain2Nom = t("parrain2_nom");
  // Only the existence of a code is kept. The hash and salt do not enter the record, which is why
  // verifierCode() reads the row again.
  c.aUnCode = !t("code_hash").isEmpty();
  return c;
}

QString CompteFidelite::libelle() const {
  // The phone is preferred because it tells two clients of the same name apart; the account number
  // in brackets takes its place when the phone is blank.
  const QString tel = telephone.trimmed();
  if (!tel.isEmpty()) return client + QStringLiteral(" - ") + tel;
  return client + QStringLiteral(" (") + numero + QLatin1Char(')');
}

QString CompteFidelite::libelleParrainage() const {
  if (!aUnParrain()) return QStringLiteral("Sans parrain");
  if (aUnParrain2())
    return QStringLiteral("Parrain : ") + parrainNom + QStringLiteral(" · Parrain 2 : ") + parrain2Nom;
  return QStringLiteral("Parrain : ") + parrainNom + QStringLiteral(" · pas de parrain 2");
}

// ---------------------------------------------------------------- shared

bool FideliteService::_enLigne() {
  // Read at each call and not cached, so a change of mode takes effect at the next operation.
  // Without the setting, the local database is used.
  return PreferencesStore::instance().texte(QStringLiteral("internet_only"), QStringLiteral("non")) ==
         QLatin1String("oui");
}

QCoro::Task<Executor*> FideliteService::_base() { co_return co_await DatabaseService::instance().database(); }

TravailleurBase& FideliteService::_travailleur() {
  static TravailleurBase fil;
  return fil;
}

// The arguments are taken by value because the coroutine is suspended during the request;
// references to a caller's temporaries could be dead by the time it resumes.
QCoro::Task<std::optional<QJsonObject>> FideliteService::_post(QString action, ChampsFormulaire champs) {
  ChampsFormulaire form =
      fideliteChamps::champs("action", action, "idm", preference::texte(QStringLiteral("idm")), "id_suc",
                             preference::texte(QStringLiteral("idsuc")));
  // A caller's field replaces a default of the same name instead of being sent twice. Passing
  // "id_suc", for example, overrides the current branch, while an unknown name is appended.
  for (const auto& champ : champs) {
    auto it = std::find_if(form.begin(), form.end(), [&](const auto& f) { return f.first == champ.first; });
    if (it != form.end())
      it->second = champ.second;
    else
      form.append(champ);
  }
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kChemin, form, horloge::delaiMs(kDelaiMs));
  // A network failure, a status other than 200 and a body that is not JSON all become nullopt,
  // which callers report as an unreachable server. A refusal is different: it is valid JSON with a
  // false status, and it is returned.
  if (!r.ok() || r.statutHttp != 200 || !r.lireJson()) co_return std::nullopt;
  co_return r.json;
}

// An empty row stands for an empty identifier, an account not found, a refusal or no answer.
// Callers cannot tell these apart.
QCoro::Task<Row> FideliteService::_ligne(QString iu) {
  if (iu.isEmpty()) co_return Row();
  if (_enLigne()) {
    const QString action = QStringLiteral("lire");
    const ChampsFormulaire champs = fideliteChamps::champs("iu", iu);
    const auto r = co_await _post(action, champs);
    if (succesFid(r) && r->value(QStringLiteral("data")).isObject())
      co_return r->value(QStringLiteral("data")).toObject().toVariantMap();
    co_return Row();
  }
  Executor* db = co_await _base();
  co_return fideliteLocale::ligne(*db, idmFid(), iu);
}

QString FideliteService::_sel() {
  QString sel;
  // Sixteen draws among 32 symbols give 80 random bits, taken from the system generator, so equal
  // codes on two accounts get different hashes.
  for (int i = 0; i < 16; ++i) sel += kAlphabet.at(QRandomGenerator::system()->bounded(kAlphabet.size()));
  return sel;
}

// Gives the oldest day whose points still count, or an empty string for no limit. Network points
// do not expire, so that mode returns before reading the setting.
QString FideliteService::_fenetreValidite() {
  if (reseauFid()) return {};
  const auto brut = PreferencesStore::instance().getString(QStringLiteral("nombre_jour_point"));
  bool ok = false;
  // A setting that was never stored, or that is not a whole number, counts as 15 days, while 0 or
  // less means no limit. With 30 days, on the 31st, the result is the 1st of the same month.
  int n = brut ? brut->trimmed().toInt(&ok) : 15;
  if (brut && !ok) n = 15;
  if (n <= 0) return {};
  return horloge::maintenant().addDays(-n).date().toString(formatsDate::kJourStocke);
}

std::pair<double, QString> FideliteService::_valeurEnArgent(double points) {
  const QString deviseFirme =
      PreferencesStore::instance().getString(QStringLiteral("devise")).value_or(QStringLiteral("FC"));
  // Nothing to convert: a zero or negative balance is worth 0 in the firm's currency, whatever the
  // mode.
  if (points <= 0) return {0, deviseFirme};
  if (reseauFid()) {
    const double v = FideliteReglagesService::valeurDuPoint();
    // The point's currency comes from the loyalty settings and may differ from the firm's, so
    // amount and currency are returned as a pair. With a point worth 2, 25 points give 50.
    return {v > 0 ? points * v : 0, FideliteReglagesService::deviseDuPoint()};
  }
  // One flag picks both halves of the rate. Points and amount must come from the same pair,
  // because mixing the gain rate with the use rate would give a meaningless value.
  const bool utilisation = preference::estOui(QStringLiteral("ne_pas_considerer_point_par_produit"));
  const double refPoints =
      lecteurNombre::valeur(preference::texte(utilisation ? QStringLiteral("points_fidelite_utilisation")
                                                          : QStringLiteral("points_fidelite")))
          .value_or(0);
  const double refMontant =
      lecteurNombre::valeur(preference::texte(utilisation ? QStringLiteral("montant_points_utilisation")
                                                          : QStringLiteral("montant_points")))
          .value_or(0);
  // A rule of three: at 10 points for 500, a balance of 25 is worth 25 / 10 * 500 = 1250. A
  // missing or unreadable reference was read as 0, and the test avoids dividing by it.
  return {refPoints > 0 ? points / refPoints * refMontant : 0, deviseFirme};
}

ClauseIdentite FideliteService::clauseIdentite(const QString& client, const QString& compteIu) {
  return fideliteLocale::clauseIdentite(client, compteIu);
}

// ---------------------------------------------------------------- accounts

QCoro::Task<QList<CompteFidelite>> FideliteService::chercher(QString texte, int limite) {
  QList<CompteFidelite> comptes;
  const QString idm = idmFid();
  if (idm.isEmpty()) co_return comptes;
  texte = texte.trimmed();
  if (_enLigne()) {
    const QString action = QStringLiteral("lister");
    const ChampsFormulaire champs = fideliteChamps::champs("q", texte, "limite", QString::number(limite));
    const auto r = co_await _post(action, champs);
    // No answer and a refusal leave the list empty, just as a search without a match does.
    if (succesFid(r))
      for (const QVariant& v : listeJson(r->value(QStringLiteral("data"))))
        comptes.append(CompteFidelite::depuis(v.toMap()));
    co_return comptes;
  }
  Executor* db = co_await _base();
  for (const Row& l : fideliteLocale::chercher(*db, idm, texte, limite))
    comptes.append(CompteFidelite::depuis(l));
  co_return comptes;
}

QCoro::Task<std::optional<CompteFidelite>> FideliteService::parTelephone(QString telephone) {
  telephone = telephone.trimmed();
  if (telephone.isEmpty() || idmFid().isEmpty()) co_return std::nullopt;
  if (!_enLigne()) {
    // The exact number through its index first: a scan of every account is the slow path.
    Executor* db = co_await _base();
    const Row exact = fideliteLocale::parTelephoneExact(*db, idmFid(), telephone);
    if (!exact.isEmpty()) co_return CompteFidelite::depuis(exact);
  }
  // The general search catches what the exact lookup can miss, such as a number stored with spaces
  // around it. Its text may match other accounts too, so only an equal trimmed phone is accepted.
  const QList<CompteFidelite> parTelephone = co_await chercher(telephone, 10);
  for (const CompteFidelite& c : parTelephone)
    if (c.telephone.trimmed() == telephone) co_return c;
  co_return std::nullopt;
}

QCoro::Task<std::optional<CompteFidelite>> FideliteService::parIu(QString iu) {
  iu = iu.trimmed();
  const Row l = co_await _ligne(iu);
  if (l.isEmpty()) co_return std::nullopt;
  co_return CompteFidelite::depuis(l);
}

QCoro::Task<DetailAcheteur> FideliteService::compteDeLAcheteurDetail(QString client, QString telephone) {
  // The phone is tried first because it identifies one account; the name is used only when the
  // phone finds nothing.
  if (auto c = co_await parTelephone(telephone)) co_return DetailAcheteur{false, c};
  const QString nom = client.trimmed().toLower();
  if (nom.isEmpty()) co_return DetailAcheteur{};
  QList<CompteFidelite> gardes;
  const QString nomCherche = client.trimmed();
  const QList<CompteFidelite> parNom = co_await chercher(nomCherche, 10);
  // The search may return partial matches, so only names equal to the whole name are kept,
  // ignoring case and outer spaces.
  for (const CompteFidelite& c : parNom)
    if (c.client.trimmed().toLower() == nom) gardes.append(c);
  // A name is trusted only if a single account bears it. One match returns the account; two return
  // no account with the flag set, so the caller can ask which client is meant; none returns no
  // account with the flag clear.
  if (gardes.size() == 1) co_return DetailAcheteur{false, gardes.first()};
  co_return DetailAcheteur{gardes.size() > 1, std::nullopt};
}

QCoro::Task<std::optional<CompteFidelite>> FideliteService::compteDeLAcheteur(QString client,
                                                                              QString telephone) {
  // Drops the flag for shared names: here an ambiguous client and an unknown one both come back
  // empty.
  co_return (co_await compteDeLAcheteurDetail(client, telephone)).compte;
}

QString FideliteService::genererNumero() {
  qint64 ms = horloge::epochMs();
  QString base32;
  // Writes the low 35 bits of the clock as seven base-32 symbols, highest first because each is
  // prepended. The range is 32^7 milliseconds, about 398 days, after which this part repeats.
  for (int i = 0; i < 7; ++i) {
    base32.prepend(kAlphabet.at(int(ms % 32)));
    ms /= 32;
  }
  // Three random symbols, 32768 combinations, separate numbers drawn in the same millisecond on
  // different devices.
  for (int i = 0; i < 3; ++i) base32 += kAlphabet.at(QRandomGenerator::system()->bounded(kAlphabet.size()));
  const int n = base32.size();
  // The ten symbols are split six and four behind the F: ABCDEFGHJK becomes FABCDEF-GHJK. The last
  // group holds the fastest-moving clock symbol and the three random ones.
  return QLatin1Char('F') + (n >= 5 ? base32.left(n - 4) : QString()) + QLatin1Char('-') + base32.right(4);
}

QCoro::Task<bool> FideliteService::_numeroPris(QString numero) {
  if (_enLigne()) {
    const QString action = QStringLiteral("lister");
    const ChampsFormulaire champs = fideliteChamps::champs("q", numero, "limite", QStringLiteral("5"));
    const auto r = co_await _post(action, champs);
    // Without a usable answer the number counts as free, so this check does not block the
    // creation; the save request that follows reports the server's state itself.
    if (!succesFid(r)) co_return false;
    // The server searches by text and may return near matches, so the number is compared in full.
    for (const QVariant& v : listeJson(r->value(QStringLiteral("data"))))
      if (v.toMap().value(QStringLiteral("numero")).toString() == numero) co_return true;
    co_return false;
  }
  Executor* db = co_await _base();
  co_return fideliteLocale::numeroPris(*db, idmFid(), numero);
}

QCoro::Task<QString> FideliteService::_numeroLibre() {
  // At most six checks are made, each of them a request when online. If all six are taken, a
  // seventh number is returned unchecked, so the loop always ends.
  for (int i = 0; i < 6; ++i) {
    const QString n = genererNumero();
    if (!co_await _numeroPris(n)) co_return n;
  }
  co_return genererNumero();
}

// Hashes the salt and trimmed code, then hashes the 32-byte result again and again. Salt order,
// separator, trimming, count and encoding must all stay as they are, or stored hashes will no
// longer match.
QString FideliteService::empreinte(const QString& code, const QString& sel) {
  QByteArray d =
      QCryptographicHash::hash(sel.toUtf8() + '|' + code.trimmed().toUtf8(), QCryptographicHash::Sha256);
  QCryptographicHash h(QCryptographicHash::Sha256);
  // Starts at 1 because the line above has already done the first hash: 12000 in total, 11999 of
  // them here. Repetition makes each guess at a short code more costly.
  for (int i = 1; i < kIterationsEmpreinte; ++i) {
    h.reset();
    h.addData(d);
    d = h.result();
  }
  return QString::fromLatin1(d.toBase64(QByteArray::Base64UrlEncoding));
}

QCoro::Task<bool> FideliteService::verifierCode(CompteFidelite compte, QString code) {
  // Reads the stored row instead of relying on the record passed in, so a code reset since then is
  // the one tested. An account without a code, or one that cannot be read, gives false.
  const Row l = co_await _ligne(compte.iu);
  const QString sel = l.value(QStringLiteral("code_sel")).toString();
  const QString attendu = l.value(QStringLiteral("code_hash")).toString();
  if (l.isEmpty() || sel.isEmpty() || attendu.isEmpty()) co_return false;
  const QString calcule = empreinte(code, sel);
  // Also keeps the loop within bounds, as it indexes both strings with the same position.
  if (calcule.size() != attendu.size()) co_return false;
  // Every character compared, so the time says nothing of where they differ.
  ushort diff = 0;
  // Each differing character leaves bits set in diff, and the OR never clears them, so diff is 0
  // only if all characters are equal.
  for (qsizetype i = 0; i < calcule.size(); ++i) diff |= calcule.at(i).unicode() ^ attendu.at(i).unicode();
  co_return diff == 0;
}

QCoro::Task<ResultatFidelite> FideliteService::creerCompte(QString code, QString confirmation, QString client,
                                                           std::optional<CompteFidelite> parrain,
                                                           QString telephone, bool sansCode) {
  client = client.trimmed();
  telephone = telephone.trimmed();
  // With sansCode, whatever was typed is dropped, and both salt and hash are saved empty;
  // CompteFidelite then reports no code and verifierCode() refuses any.
  code = sansCode ? QString() : code.trimmed();
  // The checks that need only the input come first, so a form error is reported without a request
  // or a query.
  if (client.isEmpty()) co_return ResultatFidelite{kMsgNomObligatoire, {}};
  if (!sansCode && code.size() < 4) co_return ResultatFidelite{kMsgCodeCourt, {}};
  if (!sansCode && code != confirmation.trimmed()) co_return ResultatFidelite{kMsgCodesDifferents, {}};
  if (telephone.isEmpty())
    co_return ResultatFidelite{
        QStringLiteral("Le numéro de téléphone du client est obligatoire : c'est lui qui "
                       "retrouve son compte et qui le distingue d'un homonyme."),
        {}};
  if (co_await parTelephone(telephone)) co_return ResultatFidelite{kMsgTelephonePris, {}};
  const QString idm = idmFid();
  // parTelephone() finds nothing when the firm is unknown, so the flow still reaches this message.
  if (idm.isEmpty()) co_return ResultatFidelite{kMsgEntrepriseInconnue, {}};

  const QString sel = sansCode ? QString() : _sel();
  Row l;
  l.insert(QStringLiteral("iu"), newIu(preference::texte(QStringLiteral("id"))));
  l.insert(QStringLiteral("numero"), co_await _numeroLibre());
  l.insert(QStringLiteral("client"), client);
  l.insert(QStringLiteral("telephone"), telephone);
  l.insert(QStringLiteral("code_sel"), sel);
  l.insert(QStringLiteral("code_hash"), sansCode ? QString() : empreinte(code, sel));
  l.insert(QStringLiteral("parrain_iu"), parrain ? parrain->iu : QString());
  l.insert(QStringLiteral("parrain_nom"), parrain ? parrain->client : QString());
  // The second level is the sponsor's own sponsor, copied now. If A sponsors B and B sponsors the
  // new client, the row holds B as parrain and A as parrain2. Without a sponsor, all four columns
  // are empty.
  l.insert(QStringLiteral("parrain2_iu"), parrain ? parrain->parrainIu : QString());
  l.insert(QStringLiteral("parrain2_nom"), parrain ? parrain->parrainNom : QString());
  l.insert(QStringLiteral("date_creation"), aujourdhuiFid());
  l.insert(QStringLiteral("date_reinit"), QString());
  l.insert(QStringLiteral("user"), preference::texte(QStringLiteral("nom")));
  l.insert(QStringLiteral("user_reinit"), QString());
  l.insert(QStringLiteral("idm"), idm);
  l.insert(QStringLiteral("id_suc"), preference::texte(QStringLiteral("idsuc")));
  l.insert(QStringLiteral("status"), QStringLiteral("0"));
  l.insert(QStringLiteral("etat"), QStringLiteral("no"));

  if (_enLigne()) {
    const QString action = QStringLiteral("enregistrer");
    const ChampsFormulaire champs =
        fideliteChamps::champs("data", fideliteChamps::json(l, fideliteLocale::colonnesCompte()));
    const auto r = co_await _post(action, champs);
    // No answer and a refusal are kept apart: the first has a fixed text, the second shows the
    // server's reason if it gives one.
    if (!r)
      co_return ResultatFidelite{QStringLiteral("Serveur injoignable : le compte n'a pas été créé."), {}};
    if (!serveur::status(*r))
      co_return ResultatFidelite{messageOu(r, QStringLiteral("Le serveur a refusé la création.")), {}};
  } else {
    Executor* db = co_await _base();
    fideliteLocale::insererCompte(*db, l);
  }
  // The account is built from the row just written, so the caller has its identifier and number
  // without reading it back.
  co_return ResultatFidelite{std::nullopt, CompteFidelite::depuis(l)};
}

// Returns the reason for a refusal, or nothing if the link is allowed. It climbs from the proposed
// sponsor towards the top and refuses if it meets the sponsored client on the way.
QCoro::Task<std::optional<QString>> FideliteService::motifSiBoucle(QString filleulIu, QString parrainIu) {
  filleulIu = filleulIu.trimmed();
  parrainIu = parrainIu.trimmed();
  if (filleulIu.isEmpty() || parrainIu.isEmpty()) co_return std::nullopt;
  if (filleulIu == parrainIu) co_return kMsgPropreParrain;
  QString courant = parrainIu;
  // Suppose A sponsors B and B sponsors C, and C is proposed as sponsor of A: the climb reads C
  // and finds B, then reads B and finds A, and refuses. The bound also ends the climb if the
  // stored links already form a circle.
  for (int i = 0; i < kEtapesBoucle; ++i) {
    const auto c = co_await parIu(courant);
    const QString suivant = c ? c->parrainIu.trimmed() : QString();
    // The top of the chain. An account that cannot be read ends the climb in the same way, and the
    // link is allowed.
    if (suivant.isEmpty()) co_return std::nullopt;
    if (suivant == filleulIu)
      co_return QStringLiteral(
          "Ce client est déjà parrainé, directement ou non, par celui que vous voulez lui "
          "donner comme parrain. Les deux se renverraient l'un à l'autre.");
    courant = suivant;
  }
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> FideliteService::_modifier(QString iu, Row colonnes, QString action,
                                                               QString sansReponse,
                                                               QString refusSansMessage) {
  // The result is inverted compared with a success flag: nothing means the change was saved, and a
  // text is the message to show. Callers can therefore test it directly as a refusal.
  if (_enLigne()) {
    const ChampsFormulaire champs = fideliteChamps::champs(
        "iu", iu, "data", fideliteChamps::json(colonnes, fideliteLocale::colonnesCompte()));
    const auto r = co_await _post(action, champs);
    if (!r) co_return sansReponse;
    if (!serveur::status(*r)) co_return messageOu(r, refusSansMessage);
    co_return std::nullopt;
  }
  Executor* db = co_await _base();
  // The local update returns the number of rows changed; zero means that no account of this firm
  // has that identifier.
  if (fideliteLocale::modifierCompte(*db, idmFid(), iu, colonnes) == 0) co_return kMsgIntrouvable;
  co_return std::nullopt;
}

QCoro::Task<ResultatFidelite> FideliteService::changerParrain(CompteFidelite compte,
                                                              std::optional<CompteFidelite> parrain) {
  if (idmFid().isEmpty()) co_return ResultatFidelite{kMsgEntrepriseInconnue, {}};
  // No sponsor is a valid request. It skips the circle check and writes four empty strings, which
  // clears both levels.
  if (parrain) {
    if (parrain->iu == compte.iu) co_return ResultatFidelite{kMsgPropreParrain, {}};
    if (auto motif = co_await motifSiBoucle(compte.iu, parrain->iu)) co_return ResultatFidelite{*motif, {}};
  }
  const Row colonnes = fideliteChamps::rangee(
      "parrain_iu", parrain ? parrain->iu : QString(), "parrain_nom", parrain ? parrain->client : QString(),
      "parrain2_iu", parrain ? parrain->parrainIu : QString(), "parrain2_nom",
      parrain ? parrain->parrainNom : QString(), "etat", QStringLiteral("no"));
  const QString injoignable = QStringLiteral("Serveur injoignable : le parrain n'a pas été changé.");
  if (auto refus = co_await _modifier(compte.iu, colonnes, kActionModifier, injoignable, injoignable))
    co_return ResultatFidelite{*refus, {}};
  // compte is the coroutine's own copy. It takes the new values only after the write was accepted,
  // from the very columns that were sent, so the result matches what was saved.
  compte.parrainIu = colonnes.value(QStringLiteral("parrain_iu")).toString();
  compte.parrainNom = colonnes.value(QStringLiteral("parrain_nom")).toString();
  compte.parrain2Iu = colonnes.value(QStringLiteral("parrain2_iu")).toString();
  compte.parrain2Nom = colonnes.value(QStringLiteral("parrain2_nom")).toString();
  co_return ResultatFidelite{std::nullopt, compte};
}

QCoro::Task<ResultatFidelite> FideliteService::modifierCompte(CompteFidelite compte, QString nom,
                                                              QString telephone) {
  nom = nom.trimmed();
  telephone = telephone.trimmed();
  if (nom.isEmpty()) co_return ResultatFidelite{kMsgNomObligatoire, {}};
  // The search runs only for a number that is filled in and has changed. Here the phone may be
  // emptied, although creerCompte() requires one.
  if (!telephone.isEmpty() && telephone != compte.telephone.trimmed()) {
    const auto autre = co_await parTelephone(telephone);
    // Finding the same account is not a conflict, for instance when its number was changed since
    // this record was read.
    if (autre && autre->iu != compte.iu) co_return ResultatFidelite{kMsgTelephonePris, {}};
  }
  const Row colonnes =
      fideliteChamps::rangee("client", nom, "telephone", telephone, "etat", QStringLiteral("no"));
  const QString injoignable = QStringLiteral("Serveur injoignable : rien n'a été modifié.");
  if (auto refus = co_await _modifier(compte.iu, colonnes, kActionModifier, injoignable, injoignable))
    co_return ResultatFidelite{*refus, {}};
  // Must come after the accepted write and before compte.client is replaced, because the old name
  // is needed to find the point lines that carry it.
  if (nom != compte.client) co_await _renommerLignes(compte.client, compte.iu, nom);
  compte.client = nom;
  compte.telephone = telephone;
  co_return ResultatFidelite{std::nullopt, compte};
}

QCoro::Task<void> FideliteService::_renommerLignes(QString ancien, QString compteIu, QString nouveau) {
  const QString idm = idmFid();
  if (idm.isEmpty()) co_return;
  if (_enLigne()) {
    const QString action = QStringLiteral("points_renommer");
    const ChampsFormulaire champs =
        fideliteChamps::champs("ancien", ancien, "nouveau", nouveau, "compte_iu", compteIu);
    // The answer is not examined: the account itself is already saved, and the caller reports
    // success on that basis.
    co_await _post(action, champs);
    co_return;
  }
  Executor* db = co_await _base();
  fideliteLocale::renommer(*db, idm, ancien, nouveau, compteIu);
}

QCoro::Task<ResultatFidelite> FideliteService::reinitialiserCode(QString code, CompteFidelite compte,
                                                                 QString confirmation) {
  code = code.trimmed();
  if (code.size() < 4) co_return ResultatFidelite{kMsgCodeCourt, {}};
  if (code != confirmation.trimmed()) co_return ResultatFidelite{kMsgCodesDifferents, {}};
  // A new salt goes with each new code, so the saved hash changes even if the client chooses the
  // same code again. Salt and hash are written together, since one is useless without the other.
  const QString sel = _sel();
  const Row colonnes = fideliteChamps::rangee(
      "code_sel", sel, "code_hash", empreinte(code, sel), "date_reinit", aujourdhuiFid(), "user_reinit",
      preference::texte(QStringLiteral("nom")), "etat", QStringLiteral("no"));
  if (auto refus = co_await _modifier(compte.iu, colonnes, kActionReinitialiser, kMsgInjoignableCode,
                                      kMsgRefusChangement))
    co_return ResultatFidelite{*refus, {}};
  compte.aUnCode = true;
  co_return ResultatFidelite{std::nullopt, compte};
}

QCoro::Task<SoldeFidelite> FideliteService::soldeDuClient(QString client, QString telephone) {
  SoldeFidelite s;
  const QString idm = idmFid();
  if (idm.isEmpty() || client.trimmed().isEmpty()) co_return s;
  // An empty limit means that all movements count, as in network mode.
  const QString limite = _fenetreValidite();
  if (_enLigne()) {
    const QString action = QStringLiteral("points_solde");
    // The account identifier is sent empty and the server finds the account from the name and
    // phone; its answer supplies compte_iu.
    const ChampsFormulaire champs = fideliteChamps::champs("client", client, "compte_iu", QString(),
                                                           "telephone", telephone, "date_limite", limite);
    const auto r = co_await _post(action, champs);
    if (succesFid(r)) {
      // A missing or unreadable sum counts as 0, so an incomplete answer still gives a usable
      // balance.
      s.entree = lecteurNombre::valeur(r->value(QStringLiteral("points_entree")).toVariant()).value_or(0);
      s.sortie = lecteurNombre::valeur(r->value(QStringLiteral("points_sortie")).toVariant()).value_or(0);
      s.compteIu = serveur::texte(r->value(QStringLiteral("compte_iu")));
    }
  } else {
    if (reseauFid()) {
      // Failing to find the account must not block the balance: the error is logged, and the sums
      // are then made with an empty identifier and the client's name.
      try {
        if (const auto c = co_await compteDeLAcheteur(client, telephone)) s.compteIu = c->iu;
      } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Compte de fidélité du réseau non trouvé : ") + texteErreur(e);
      }
    }
    Executor* db = co_await _base();
    std::tie(s.entree, s.sortie) = fideliteLocale::sommes(*db, idm, client, s.compteIu, limite);
  }
  // Comes last and serves both paths, because the conversion needs the sums to be in place.
  std::tie(s.valeurArgent, s.devise) = _valeurEnArgent(s.solde());
  co_return s;
}
