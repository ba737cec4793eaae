/*
 * Reads, checks and writes the salon's hairdressers and services on the device, and merges those
 * received from the server. Adding stamps a row with the current firm and branch, a merge key and
 * status "0"; deleting only sets status "1", and the active lists leave such rows out. A service
 * form goes through refusService before valeursService turns it into columns, and that order is
 * required. The searches work on rows already loaded, without a query. The last functions keep the
 * two shares of a price adding up to 100 while one is typed.
 */
#include "secteurs/salon/salon_donnees.h"

#include <QDebug>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>

#include "core/categories_produits.h"
#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/iu_util.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "sync/fusion_recue.h"

namespace salonDonnees {
namespace {
const QString kCoiffeurs = QStringLiteral("coiffeurs");
const QString kServices = QStringLiteral("services_salon");

// Reads a field as text whether the server sent a string or a number. Null or absent gives
// `defaut`; a boolean, array or object gives an empty text.
QString champTexte(const QJsonObject& o, const char* cle, const QString& defaut = {}) {
  const QJsonValue v = o.value(QLatin1String(cle));
  if (v.isUndefined() || v.isNull()) return defaut;
  // Fifteen digits keep a phone number sent as a number whole: 243812345678 stays so, where the
  // default six digits would give 2.43812e+11.
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 15);
  return v.toString();
}

// Null and absent both become an invalid QVariant, so later code has a single form of "no value"
// to handle.
QVariant valeur(const QJsonValue& v) { return v.isNull() || v.isUndefined() ? QVariant() : v.toVariant(); }

// Accepts a number or a text holding one; anything else, an unreadable text included, counts as 0.
double reel(const QJsonObject& o, const char* cle) {
  const QJsonValue v = o.value(QLatin1String(cle));
  if (v.isDouble()) return v.toDouble();
  if (v.isString()) return lecteurNombre::valeur(v.toString()).value_or(0.0);
  return 0.0;
}

// `texte` must already be in lower case, since only the column is lowered here.
bool contient(const Row& l, const char* col, const QString& texte) {
  return l.value(QString::fromLatin1(col)).toString().toLower().contains(texte);
}
}  // namespace

QString texte(const Row& ligne, const char* colonne) {
  return ligne.value(QString::fromLatin1(colonne)).toString();
}

Contexte contexte() {
  const PreferencesStore& p = PreferencesStore::instance();
  return {p.texte(QStringLiteral("idm")), p.texte(QStringLiteral("idsuc"))};
}

QString iuReference() {
  // The clock alone gives two adds of one millisecond the same key; newIu's tail is unique here.
  return QString::number(horloge::epochMs()) + newIu().right(4);
}

// ---- hairdressers ----

Rows coiffeursActifs(const Contexte& c) {
  // Without both a firm and a branch there is nothing to match, so the list is empty and no query
  // runs.
  if (!c.complet()) return {};
  return DatabaseService::instance().query(
      kCoiffeurs,
      {{}, QStringLiteral("idm = ? AND id_suc = ? AND status = ?"), {c.idm, c.idSuc, QStringLiteral("0")}});
}

// The blank test uses the trimmed name, but the name is compared and stored as typed, with its
// outer spaces. Only active rows count as duplicates, so the name of a deleted hairdresser can be
// used again.
IssueCoiffeur ajouterCoiffeur(const QString& nom, const QString& telephone) {
  if (nom.trimmed().isEmpty()) return IssueCoiffeur::NomVide;
  auto& db = DatabaseService::instance();
  // Across every firm and branch of the device, on the exact text.
  if (!db.query(kCoiffeurs, {{QStringLiteral("id")},
                             QStringLiteral("nom = ? AND status = ?"),
                             {nom, QStringLiteral("0")},
                             {},
                             1})
           .isEmpty())
    return IssueCoiffeur::Doublon;
  const Contexte c = contexte();
  db.insert(kCoiffeurs,
            {{QStringLiteral("nom"), nom},
             {QStringLiteral("telephone"), telephone},
             {QStringLiteral("pourcentage_defaut"), 0.0},
             {QStringLiteral("idm"), c.idm},
             {QStringLiteral("id_suc"), c.idSuc},
             {QStringLiteral("iu"), iuReference()},
             {QStringLiteral("status"), QStringLiteral("0")}},
            Conflit::Replace);
  return IssueCoiffeur::Fait;
}

// Changes the name and phone only; the firm, branch, merge key and status keep their values.
IssueCoiffeur modifierCoiffeur(qint64 id, const QString& nom, const QString& telephone) {
  if (nom.trimmed().isEmpty()) return IssueCoiffeur::NomVide;
  DatabaseService::instance().update(kCoiffeurs,
                                     {{QStringLiteral("nom"), nom}, {QStringLiteral("telephone"), telephone}},
                                     QStringLiteral("id = ?"), {id});
  return IssueCoiffeur::Fait;
}

// The row stays in the table with status "1", which coiffeursActifs and the duplicate test of
// ajouterCoiffeur both leave out.
void supprimerCoiffeur(qint64 id) {
  DatabaseService::instance().update(kCoiffeurs, {{QStringLiteral("status"), QStringLiteral("1")}},
                                     QStringLiteral("id = ?"), {id});
}

Rows filtrerCoiffeurs(const Rows& lignes, const QString& recherche) {
  const QString t = recherche.toLower();
  if (t.isEmpty()) return lignes;
  Rows r;
  for (const Row& l : lignes)
    if (contient(l, "nom", t) || contient(l, "telephone", t)) r << l;
  return r;
}

// Name, firm and branch form the key, in that order; the other columns follow. An absent phone or
// iu is written as empty text and an absent percentage as 0, whereas an absent status stays a null
// value.
void fusionnerCoiffeur(FusionRecue& fusion, const QJsonObject& o) {
  const QVariant nom = salonDonnees::valeur(o.value(QStringLiteral("nom")));
  const double pourcentage =
      o.contains(QStringLiteral("pourcentage_defaut")) ? reel(o, "pourcentage_defaut") : 0.0;
  // A missing name reaches the NOT NULL column and fails: the import stops there.
  fusion.ecrire({nom, salonDonnees::valeur(o.value(QStringLiteral("idm"))),
                 salonDonnees::valeur(o.value(QStringLiteral("id_suc")))},
                {{QStringLiteral("telephone"), champTexte(o, "telephone")},
                 {QStringLiteral("status"), salonDonnees::valeur(o.value(QStringLiteral("status")))},
                 {QStringLiteral("pourcentage_defaut"), pourcentage},
                 {QStringLiteral("iu"), champTexte(o, "iu")}});
}

// ---- services ----

void verifierCategories() {
  try {
    auto& db = DatabaseService::instance();
    const Rows n = db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM categories"));
    // The count covers the whole table, whatever the firm: a single existing category is enough to
    // stop the seeding.
    if (n.value(0).value(QStringLiteral("n")).toLongLong() != 0) return;
    // The firm's id goes into each key: firm "7" gets CATSALON_7_COUPE for "Coupe".
    const QString idm = contexte().idm;
    // Every device of the firm seeds the same names under the same keys: the server keeps one of each.
    for (const char* c : {"Coupe", "Coloration", "Brushing", "Lissage", "Coiffure"})
      db.insert(QStringLiteral("categories"),
                categoriesProduits::ligne(
                    QString::fromUtf8(c),
                    QStringLiteral("CATSALON_%1_%2").arg(idm, QString::fromUtf8(c).toUpper()), idm),
                Conflit::Replace);
  } catch (const std::exception& e) {
    // The failure ends here, so the caller goes on without the seeded categories.
    qWarning().noquote() << QStringLiteral("Erreur création table categories: ") + texteErreur(e);
  }
}

// Categories belong to the firm, so only idm selects them, yet an incomplete context still gives
// none.
QStringList categories(const Contexte& c) {
  if (!c.complet()) return {};
  return categoriesProduits::noms(c.idm);
}

Rows servicesActifs(const Contexte& c) {
  if (!c.complet()) return {};
  return DatabaseService::instance().query(
      kServices,
      {{}, QStringLiteral("idm = ? AND id_suc = ? AND status = ?"), {c.idm, c.idSuc, QStringLiteral("0")}});
}

Rows filtrerServices(const Rows& lignes, const QString& recherche) {
  const QString t = recherche.toLower();
  if (t.isEmpty()) return lignes;
  Rows r;
  for (const Row& l : lignes)
    if (contient(l, "nom_service", t) || contient(l, "categorie", t)) r << l;
  return r;
}

lecteurNombre::MontantSaisi lirePrix(const QString& texte) {
  return lecteurNombre::montant(texte, QStringLiteral("Prix"));
}

// `champ` only names the field; the range and the reading of an empty field as 0 are the same for
// both shares.
lecteurNombre::MontantSaisi lirePourcentage(const QString& texte, const QString& champ) {
  lecteurNombre::ReglesMontant regles;
  regles.videVautZero = true;
  regles.maximum = 100;
  return lecteurNombre::montant(texte, champ, regles);
}

namespace {
// The order of the tests decides which refusal is reported. "abc" is PrixIllisible; a blank price
// skips that test, counts as 0 and is PrixInvalide, as is "-5". Only a readable price above zero
// reaches lirePrix. No value means the form is accepted.
std::optional<IssueService> refusService(const FicheService& f) {
  if (f.nom.trimmed().isEmpty()) return IssueService::NomVide;
  // Whether it is a number at all; how it was typed ("12,345", "1,000") is lirePrix's to refuse.
  if (!f.prix.trimmed().isEmpty() && !lecteurNombre::valeur(f.prix)) return IssueService::PrixIllisible;
  // Compared in whole cents, so a price must be worth at least one cent once converted.
  if (montants::centimes(lecteurNombre::valeur(f.prix).value_or(0.0)) <= 0) return IssueService::PrixInvalide;
  if (!lirePrix(f.prix)) return IssueService::PrixRefuse;
  if (!lirePourcentage(f.pourcentageCoiffeur, {}) || !lirePourcentage(f.pourcentageProprietaire, {}))
    return IssueService::PourcentageRefuse;
  return std::nullopt;
}

// Call only after refusService has accepted the form: the results of lirePrix and lirePourcentage
// are dereferenced without a test. An empty currency becomes USD, which suits a new service;
// modifierService takes that default out again.
Row valeursService(const FicheService& f) {
  return {{QStringLiteral("nom_service"), f.nom},
          {QStringLiteral("categorie"), f.categorie},
          {QStringLiteral("prix"), *lirePrix(f.prix)},
          {QStringLiteral("pourcentage_coiffeur"), *lirePourcentage(f.pourcentageCoiffeur, {})},
          {QStringLiteral("pourcentage_proprietaire"), *lirePourcentage(f.pourcentageProprietaire, {})},
          {QStringLiteral("devise"), f.devise.isEmpty() ? QStringLiteral("USD") : f.devise}};
}
}  // namespace

IssueService ajouterService(const FicheService& f) {
  if (const auto refus = refusService(f)) return *refus;
  const Contexte c = contexte();
  Row v = valeursService(f);
  v.insert(QStringLiteral("idm"), c.idm);
  v.insert(QStringLiteral("id_suc"), c.idSuc);
  v.insert(QStringLiteral("iu"), iuReference());
  v.insert(QStringLiteral("status"), QStringLiteral("0"));
  DatabaseService::instance().insert(kServices, v, Conflit::Replace);
  return IssueService::Fait;
}

// Applies the same checks as an addition, then writes only the form's columns, so the firm,
// branch, merge key and status are untouched.
IssueService modifierService(qint64 id, const FicheService& f) {
  if (const auto refus = refusService(f)) return *refus;
  Row v = valeursService(f);
  // A currency outside the offered four stays unless one was picked.
  if (f.devise.isEmpty()) v.remove(QStringLiteral("devise"));
  DatabaseService::instance().update(kServices, v, QStringLiteral("id = ?"), {id});
  return IssueService::Fait;
}

// Marks the service as deleted with status "1", which servicesActifs leaves out.
void supprimerService(qint64 id) {
  DatabaseService::instance().update(kServices, {{QStringLiteral("status"), QStringLiteral("1")}},
                                     QStringLiteral("id = ?"), {id});
}

// Name, firm and branch are the key. `v` has the six listed columns, with a null value for any the
// server did not send, while `entier` has exactly the fields received, under their own names.
void fusionnerService(FusionRecue& fusion, const QJsonObject& o) {
  Row v;
  for (const char* c :
       {"categorie", "prix", "pourcentage_coiffeur", "pourcentage_proprietaire", "devise", "status"})
    v.insert(QString::fromLatin1(c), salonDonnees::valeur(o.value(QLatin1String(c))));
  Row entier;
  for (auto it = o.begin(); it != o.end(); ++it) entier.insert(it.key(), salonDonnees::valeur(it.value()));
  fusion.ecrire({salonDonnees::valeur(o.value(QStringLiteral("nom_service"))),
                 salonDonnees::valeur(o.value(QStringLiteral("idm"))),
                 salonDonnees::valeur(o.value(QStringLiteral("id_suc")))},
                v, entier);
}

QString texteNombreCourt(double v) {
  QByteArray b;
  json::ajouterNombre(b, v);
  return QString::fromLatin1(b);
}

// Works out both fields without touching them; a member left unset means that field stays as it
// is. Typing "30" gives 70 for the other. "130" first gives -30, clamped to 0, then the typed
// field is set to 100 and the other to 0; "-5" ends as 0 and 100.
Complement complementPourcentage(const QString& texte, const QString& autreActuel) {
  Complement r;
  if (texte.isEmpty()) {
    // Clearing one field clears the other, unless it is empty already.
    if (!autreActuel.isEmpty()) r.autre = QString();
    return r;
  }
  const std::optional<double> v = lecteurNombre::lire(texte);
  // Text that cannot be read as a number changes neither field, so typing can go on.
  if (!v) return r;
  const double complement = std::clamp(100.0 - *v, 0.0, 100.0);
  const QString t = texteNombreCourt(complement);
  // Reported only when it differs, so a caller that reacts to text changes is not asked to rewrite
  // the same text.
  if (t != autreActuel) r.autre = t;
  if (*v > 100) {
    r.saisi = QStringLiteral("100");
    r.autre = QStringLiteral("0");
  } else if (*v < 0) {
    r.saisi = QStringLiteral("0");
    r.autre = QStringLiteral("100");
  }
  return r;
}

}  // namespace salonDonnees
