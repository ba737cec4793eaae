/*
 * Keeps product cards in a local SQLite table and exchanges them with a server. A local write is
 * stored first, marked unsent through envoye, and then starts a background push, so the caller
 * does not wait for the network. A push sends a batch of unsent rows and marks as sent those the
 * server acknowledges. A pull goes the other way and matches cards by their trimmed code. Both
 * need an account, taken from the profile, and return 0 without a request when there is none.
 */
#include "etiquettes/brivexbarcode_service.h"

#include <qcoro/qcorosignal.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSysInfo>

#include "core/chemins.h"
#include "core/connexion_sqlite.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"

namespace {
const QString kCheminBrx = QStringLiteral("/meruva/mob/api_brivexbarcode.php");
constexpr int kLotBrx = 300;
constexpr int kDelaiBrxMs = 40000;

// Serves both as the filter for written rows and as the field list of a push. A column added in
// _creer() must be added here too, or it is dropped on write and not sent.
const QStringList& colonnesBrx() {
  static const QStringList c{
      QStringLiteral("id"),        QStringLiteral("code"),   QStringLiteral("nom"),
      QStringLiteral("prix"),      QStringLiteral("devise"), QStringLiteral("categorie"),
      QStringLiteral("reference"), QStringLiteral("unite"),  QStringLiteral("description"),
      QStringLiteral("type_code"), QStringLiteral("statut"), QStringLiteral("envoye"),
      QStringLiteral("cree_le"),   QStringLiteral("maj_le")};
  return c;
}

// The milliseconds matter: this stamp is also what an acknowledgement is compared with, so two
// edits within the same second must not look alike.
QString maintenantBrx() { return horloge::maintenant().toString(Qt::ISODateWithMs); }

// Only the card's own columns reach SQL, whatever map a caller passes.
Row filtrerBrx(const Row& carte) {
  Row r;
  for (auto it = carte.cbegin(); it != carte.cend(); ++it)
    if (colonnesBrx().contains(it.key())) r.insert(it.key(), it.value());
  return r;
}

// Columns that tirer() copies as plain text. The code, type_code, statut and dates are left out
// because it handles each of them apart.
constexpr const char* kTextesBrx[] = {"nom",       "prix",  "devise",     "categorie",
                                      "reference", "unite", "description"};

ChampsFormulaire champsPushBrx(const QString& appareil, const QString& compte, const Row& p,
                               const QJsonArray& lignes) {
  return {
      {QStringLiteral("action"), QStringLiteral("push_produits")},
      {QStringLiteral("device_id"), appareil},
      {QStringLiteral("compte"), compte},
      {QStringLiteral("entreprise"), p.value(QStringLiteral("entreprise")).toString()},
      {QStringLiteral("email"), p.value(QStringLiteral("email")).toString()},
      {QStringLiteral("whatsapp"), p.value(QStringLiteral("whatsapp")).toString()},
      {QStringLiteral("lignes"), QString::fromUtf8(QJsonDocument(lignes).toJson(QJsonDocument::Compact))}};
}

QString messageOuBrx(const QJsonObject& reponse, const QString& defaut) {
  return reponse.contains(QStringLiteral("message")) ? serveur::message(reponse) : defaut;
}
}  // namespace

// The object is created on first call and not deleted, so it is not torn down among the other
// statics at exit.
BrivexBareCodeService& BrivexBareCodeService::instance() {
  static BrivexBareCodeService* s = new BrivexBareCodeService;
  return *s;
}

// Defined here because the header only forward-declares ConnexionSqlite, and unique_ptr needs the
// complete type to delete it.
BrivexBareCodeService::~BrivexBareCodeService() = default;

// The connection is prepared in a local pointer and moved to _base only once the schema is in
// place. If opening or creation throws, _base stays null and the next call starts again. The
// reference returned is valid until fermer().
ConnexionSqlite& BrivexBareCodeService::base() {
  if (_base) return *_base;
  auto b = std::make_unique<ConnexionSqlite>();
  b->ouvrir(chemins::dossierBases() + QStringLiteral("/brivexbarcode.db"));
  _creer(*b);
  b->execute(QStringLiteral("PRAGMA user_version = 1"));
  _base = std::move(b);
  return *_base;
}

// Runs at each opening, hence IF NOT EXISTS. For the same reason, changing a column here has no
// effect on a table that already exists.
void BrivexBareCodeService::_creer(ConnexionSqlite& db) {
  db.execute(QStringLiteral(
      "CREATE TABLE IF NOT EXISTS brx_produits (id INTEGER PRIMARY KEY AUTOINCREMENT, code TEXT, nom TEXT, "
      "prix TEXT, devise TEXT, categorie TEXT, reference TEXT, unite TEXT, description TEXT, type_code TEXT, "
      "statut TEXT DEFAULT '0', envoye TEXT DEFAULT 'non', cree_le TEXT, maj_le TEXT)"));
  db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_brx_code ON brx_produits(code)"));
  // Recovery and import match codes trimmed: only an index on that expression serves their look-up.
  db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_brx_code_net ON brx_produits(TRIM(code))"));
  db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS idx_brx_statut ON brx_produits(statut)"));
}

void BrivexBareCodeService::fermer() {
  _base.reset();
  _appareil.clear();
}

// Newest cards come first, and statut '0' leaves the deleted ones out. A blank search lists them
// all. SQLite's LIKE ignores case for ASCII letters, so "lait" finds "Lait entier" in the name,
// code or category.
Rows BrivexBareCodeService::produits(const QString& recherche) {
  const QString t = recherche.trimmed();
  if (t.isEmpty())
    return base().rawQuery(QStringLiteral("SELECT * FROM brx_produits WHERE statut = '0' ORDER BY id DESC"));
  const QString motif = QLatin1Char('%') + t + QLatin1Char('%');
  return base().rawQuery(QStringLiteral("SELECT * FROM brx_produits WHERE statut = '0' AND (nom LIKE ? OR "
                                        "code LIKE ? OR categorie LIKE ?) ORDER BY id DESC"),
                         {motif, motif, motif});
}

// Drops any id so that SQLite assigns a new one, and forces statut and envoye, so a card copied
// from an existing row starts live and unsent. A cree_le supplied by the caller is kept; a missing
// one reads as null and gets the current time.
qint64 BrivexBareCodeService::enregistrer(Row carte) {
  Row r = filtrerBrx(carte);
  const QString now = maintenantBrx();
  r.remove(QStringLiteral("id"));
  r.insert(QStringLiteral("statut"), QStringLiteral("0"));
  r.insert(QStringLiteral("envoye"), QStringLiteral("non"));
  r.insert(QStringLiteral("maj_le"), now);
  if (r.value(QStringLiteral("cree_le")).isNull()) r.insert(QStringLiteral("cree_le"), now);
  const qint64 id = base().insert(QStringLiteral("brx_produits"), r);
  _pousserSansBloquer();
  return id;
}

// Removes cree_le so that an edit can't rewrite the creation date. The new maj_le and envoye 'non'
// go together: they queue the card again and invalidate an acknowledgement still on its way.
void BrivexBareCodeService::modifier(qint64 id, Row carte) {
  Row r = filtrerBrx(carte);
  r.remove(QStringLiteral("id"));
  r.remove(QStringLiteral("cree_le"));
  r.insert(QStringLiteral("envoye"), QStringLiteral("non"));
  r.insert(QStringLiteral("maj_le"), maintenantBrx());
  base().update(QStringLiteral("brx_produits"), r, QStringLiteral("id = ?"), {id});
  _pousserSansBloquer();
}

// The row stays, with statut '1', so that the deletion can itself be pushed. carteParCode()
// therefore still finds it.
void BrivexBareCodeService::supprimer(qint64 id) {
  base().rawUpdate(
      QStringLiteral("UPDATE brx_produits SET statut = '1', envoye = 'non', maj_le = ? WHERE id = ?"),
      {maintenantBrx(), id});
  _pousserSansBloquer();
}

// The expression must stay TRIM(code), as in idx_brx_code_net, because SQLite uses an expression
// index only when the query has the same expression. With duplicate codes the lowest id wins.
const QString& BrivexBareCodeService::_requeteParCode() {
  static const QString q =
      QStringLiteral("SELECT id FROM brx_produits WHERE TRIM(code) = ? ORDER BY id ASC LIMIT 1");
  return q;
}

// Only the column is trimmed in SQL, so the caller must pass a trimmed code. An empty result falls
// through default values to 0, which can't be confused with a card since AUTOINCREMENT ids start
// at 1.
qint64 BrivexBareCodeService::carteParCode(const QString& code) {
  return base().rawQuery(_requeteParCode(), {code}).value(0).value(QStringLiteral("id")).toLongLong();
}

// Builds 1 fixed digit, 11 random ones and the check digit, 13 in all. It stays a string
// throughout, as the check digit is computed from positions.
QString BrivexBareCodeService::genererEan13() {
  QString douze = QStringLiteral("2");
  for (int i = 0; i < 11; ++i) douze += QChar(u'0' + QRandomGenerator::system()->bounded(10));
  return douze + _cleEan13(douze);
}

// Weights the digits 1, 3, 1, 3 from the left, which is right for the 12 digits of an EAN-13. For
// "200000000001" the sum is 2 + 1 × 3 = 5, so the key is 5. The outer % 10 turns the 10 obtained
// from a sum such as 40 into 0. A character that is no digit counts as 0 but keeps its place.
QChar BrivexBareCodeService::_cleEan13(const QString& chiffres) {
  int somme = 0;
  for (int i = 0; i < chiffres.size(); ++i) {
    const QChar c = chiffres.at(i);
    const int v = c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0;
    somme += v * (i % 2 ? 3 : 1);
  }
  return QChar(u'0' + (10 - somme % 10) % 10);
}

Row BrivexBareCodeService::profil() const {
  const PreferencesStore& p = PreferencesStore::instance();
  return {{QStringLiteral("entreprise"), p.texte(QStringLiteral("brx_entreprise"))},
          {QStringLiteral("email"), p.texte(QStringLiteral("brx_email"))},
          {QStringLiteral("whatsapp"), p.texte(QStringLiteral("brx_whatsapp"))},
          {QStringLiteral("devise"), p.texte(QStringLiteral("brx_devise"), QStringLiteral("USD"))}};
}

void BrivexBareCodeService::enregistrerProfil(const QString& entreprise, const QString& email,
                                              const QString& whatsapp, const QString& devise) {
  PreferencesStore& p = PreferencesStore::instance();
  p.ecrireEnLot([&] {
    p.setString(QStringLiteral("brx_entreprise"), entreprise.trimmed());
    p.setString(QStringLiteral("brx_email"), email.trimmed());
    p.setString(QStringLiteral("brx_whatsapp"), whatsapp.trimmed());
    p.setString(QStringLiteral("brx_devise"), devise.trimmed());
  });
  // The profile supplies the account, so cards held back for want of one can leave as soon as it
  // is saved.
  _pousserSansBloquer();
}

// Looks in the cached value, then the preferences, then the machine identifier reduced to ASCII
// letters, digits, '_' and '-'. If fewer than 8 characters remain, 24 random hexadecimal ones
// replace them. The result is stored at once, so a random identifier stays the same at the next
// start.
QString BrivexBareCodeService::identifiantAppareil() {
  if (!_appareil.isEmpty()) return _appareil;
  PreferencesStore& p = PreferencesStore::instance();
  const QString garde = p.texte(QStringLiteral("brx_device_id"));
  if (!garde.isEmpty()) return _appareil = garde;
  QString id;
  for (const QChar c : QString::fromLatin1(QSysInfo::machineUniqueId()))
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
        c == u'-')
      id += c;
  if (id.size() < 8) {
    id.clear();
    for (int i = 0; i < 24; ++i)
      id += QLatin1Char("0123456789abcdef"[QRandomGenerator::system()->bounded(16)]);
  }
  p.setString(QStringLiteral("brx_device_id"), id);
  return _appareil = id;
}

// The e-mail wins over the WhatsApp number and is lowercased, so a change of case doesn't make
// another account. An empty result means no account.
QString BrivexBareCodeService::identifiantCompte() const {
  const Row p = profil();
  const QString email = p.value(QStringLiteral("email")).toString().trimmed().toLower();
  if (!email.isEmpty()) return email;
  return p.value(QStringLiteral("whatsapp")).toString().trimmed();
}

// The wait is a loop because one signal can wake several callers: the first to resume sets
// _enCours again, and the others must go back to waiting.
QCoro::Task<int> BrivexBareCodeService::pousser() {
  while (_enCours) co_await qCoro(this, &BrivexBareCodeService::pousseeTerminee);
  _enCours = true;
  try {
    const int n = co_await pousserUneFois();
    // Cleared before the signal, since a woken caller tests the flag again and would otherwise
    // keep waiting.
    _enCours = false;
    Q_EMIT pousseeTerminee();
    co_return n;
  } catch (...) {
    // A failure must release the turn as well, or later pushes would wait for good.
    _enCours = false;
    Q_EMIT pousseeTerminee();
    throw;
  }
}

QCoro::Task<int> BrivexBareCodeService::pousserUneFois() {
  const QString compte = identifiantCompte();
  if (compte.isEmpty()) co_return 0;
  // IS NOT also selects rows whose envoye is NULL, which <> would skip. With 700 unsent cards, one
  // call sends the 300 lowest ids and leaves 400 for later pushes.
  const Rows lignes = base().rawQuery(
      QStringLiteral("SELECT * FROM brx_produits WHERE envoye IS NOT 'oui' ORDER BY id ASC LIMIT ?"),
      {kLotBrx});
  if (lignes.isEmpty()) co_return 0;

  // What each card was when sent: an acknowledgement only marks a card still in that state.
  QHash<qint64, QVariant> envoyes;
  QJsonArray tableau;
  for (const Row& l : lignes) {
    QJsonObject o;
    // The id travels as a JSON number; the other columns go as text, or as JSON null when the
    // database holds NULL.
    for (const QString& c : colonnesBrx()) {
      const QVariant v = l.value(c);
      if (c == QLatin1String("id"))
        o.insert(c, v.toLongLong());
      else
        o.insert(c, v.isNull() ? QJsonValue() : QJsonValue(v.toString()));
    }
    tableau.append(o);
    envoyes.insert(l.value(QStringLiteral("id")).toLongLong(), l.value(QStringLiteral("maj_le")));
  }
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      kCheminBrx, champsPushBrx(identifiantAppareil(), compte, profil(), tableau),
      horloge::delaiMs(kDelaiBrxMs));
  r.lireJson();
  r.leverSiEchec();
  if (!serveur::status(r.json)) throw ErreurMeruva(messageOuBrx(r.json, QStringLiteral("Envoi refusé")));

  QList<qint64> acceptes;
  // An entry that isn't a whole number, or is negative, is skipped without failing the rest.
  for (const QJsonValue& v : r.json.value(QStringLiteral("acceptes")).toArray()) {
    bool ok = false;
    const qint64 id = serveur::texte(v).toLongLong(&ok);
    if (ok && id >= 0) acceptes.append(id);
  }
  if (acceptes.isEmpty()) co_return 0;
  // The connection is asked for again after the request, because fermer() may have closed the
  // earlier one during the wait.
  ConnexionSqlite& b = base();
  b.commencer();
  try {
    // If card 7 is edited while its batch is travelling, its maj_le no longer equals the one
    // noted, the update touches no row and the card stays unsent. IS, unlike =, also matches a
    // NULL stamp with itself.
    for (const qint64 id : acceptes)
      if (envoyes.contains(id))
        b.rawUpdate(QStringLiteral("UPDATE brx_produits SET envoye = 'oui' WHERE id = ? AND maj_le IS ?"),
                    {id, envoyes.value(id)});
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  co_return int(acceptes.size());
}

// Requests made during a running loop merge into one flag: five writes during a push cause one
// more round, not five.
void BrivexBareCodeService::_pousserSansBloquer() {
  if (_arrierePlan) {
    _encore = true;
    return;
  }
  // Must be set before the coroutine is called. QCoro tasks start at once, so without an account
  // the loop may finish, and clear this flag, before lancerTache() receives it.
  _arrierePlan = true;
  lancerTache(boucleArrierePlan(), QStringLiteral("BrivexBareCode"));
}

QCoro::Task<> BrivexBareCodeService::boucleArrierePlan() {
  do {
    // Cleared before the push, so that a write made while it runs sets it again. Clearing it
    // afterwards would lose that write's request. A failed push isn't repeated unless such a
    // request came in.
    _encore = false;
    try {
      co_await pousser();
    } catch (...) {
      // The cards stay unsent for the next push.
    }
  } while (_encore);
  _arrierePlan = false;
}

QCoro::Task<int> BrivexBareCodeService::tirer() {
  const QString compte = identifiantCompte();
  if (compte.isEmpty()) co_return 0;
  ChampsFormulaire champs;
  champs << qMakePair(QStringLiteral("action"), QStringLiteral("pull_produits"))
         << qMakePair(QStringLiteral("device_id"), identifiantAppareil())
         << qMakePair(QStringLiteral("compte"), compte);
  ReponseServeur r =
      co_await ServeurClient::instance().postFormulaire(kCheminBrx, champs, horloge::delaiMs(kDelaiBrxMs));
  r.lireJson();
  r.leverSiEchec();
  if (!serveur::status(r.json)) throw ErreurMeruva(messageOuBrx(r.json, QStringLiteral("Lecture refusée")));
  const QJsonArray data = r.json.value(QStringLiteral("data")).toArray();
  if (data.isEmpty()) co_return 0;

  ConnexionSqlite& b = base();
  int n = 0;
  // One transaction for the whole reply: an exception part-way leaves the table as it was before
  // the pull.
  b.commencer();
  try {
    for (const QJsonValue& v : data) {
      if (!v.isObject()) continue;
      const QJsonObject o = v.toObject();
      const QString code = serveur::texte(o.value(QLatin1String("code"))).trimmed();
      if (code.isEmpty()) continue;
      // Marked 'oui' because the content comes from the server and must not be sent straight back.
      Row ligne{
          {QStringLiteral("code"), code},
          {QStringLiteral("type_code"),
           serveur::texteOu(o.value(QLatin1String("type_code")), QStringLiteral("barres"))},
          {QStringLiteral("statut"), serveur::texteOu(o.value(QLatin1String("statut")), QStringLiteral("0"))},
          {QStringLiteral("envoye"), QStringLiteral("oui")},
          {QStringLiteral("maj_le"), serveur::texte(o.value(QLatin1String("maj_le")))}};
      for (const char* c : kTextesBrx)
        ligne.insert(QLatin1String(c), serveur::texte(o.value(QLatin1String(c))));
      // Looks among deleted cards too, so a known code is updated instead of duplicated. If the
      // reply holds the same code twice, the second entry updates the row inserted by the first,
      // and both are counted.
      const qint64 trouve = carteParCode(code);
      if (trouve == 0) {
        // Set only on insertion; an existing card keeps its own creation date.
        ligne.insert(QStringLiteral("cree_le"),
                     serveur::texteOu(o.value(QLatin1String("cree_le")), maintenantBrx()));
        b.insert(QStringLiteral("brx_produits"), ligne);
      } else {
        b.update(QStringLiteral("brx_produits"), ligne, QStringLiteral("id = ?"), {trouve});
      }
      ++n;
    }
    b.valider();
  } catch (...) {
    b.annuler();
    throw;
  }
  co_return n;
}
