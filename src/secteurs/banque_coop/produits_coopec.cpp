/*
 * Describes the two kinds of bank product and does the work on their tables: listing, checking the
 * form, adding, editing, deleting, and exchanging with the server. The functions take a descriptor
 * that names the table, the columns and the texts, so one code path serves both kinds. Form texts
 * go through lireSaisie first, and the row it returns is what ajouterProduit and modifierProduit
 * store. An exchange holds a guard on its table from start to end, and reports its outcome as a
 * value instead of letting its errors out. Deleted rows stay in the table with delete_status at 1.
 */
#include "secteurs/banque_coop/produits_coopec.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_aleatoire.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"

namespace produitsCoopec {
namespace {
using GenreChamp = ChampProduitCoopec::Genre;

const QString kInvalide = QStringLiteral("Valeur numérique invalide.");
const QString kErreurSync = QStringLiteral("Erreur lors de la synchronisation : ");

QString nomTable(const DescripteurProduitCoopec& d) { return QString::fromLatin1(d.table); }
QString horodatageSys() { return horloge::maintenant().toString(formatsDate::kMomentStocke); }

// Asks the database for the columns instead of listing them here, so a column added to the table
// is sent, and filled on reception, without a change in this code.
QStringList colonnes(const DescripteurProduitCoopec& d) {
  QStringList c;
  for (const Row& r :
       DatabaseService::instance().rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(nomTable(d))))
    c << r.value(QStringLiteral("name")).toString();
  return c;
}

// The merge key's part: the empty text when missing, a refusal when it is no text.
QString cle(const QJsonObject& o, const char* nom) {
  const QJsonValue v = o.value(QLatin1String(nom));
  if (v.isUndefined() || v.isNull()) return {};
  if (!v.isString()) throw ErreurMeruva(QStringLiteral("« %1 » n'est pas un texte").arg(QLatin1String(nom)));
  return v.toString();
}

// The default stands in only for a member the answer lacks. An explicit null is kept as null, so
// {"duree_interet": null} does not become 0.
QVariant valeurRecue(const QJsonObject& o, const QString& colonne, const QVariant& defaut) {
  const QJsonValue v = o.value(colonne);
  if (v.isUndefined()) return defaut;
  return v.toVariant();
}
}  // namespace

// Which tables have an exchange running.
QSet<QString>& enCours() {
  static QSet<QString> s;
  return s;
}

// Marks a table as busy for as long as it lives. As a local of the exchange coroutines it survives
// their co_await and clears the mark on each way out, exceptions and early returns included. It
// cannot be copied, since the first copy destroyed would clear the mark too early.
struct GardeEchangeProduitsCoopec {
  QString table;
  explicit GardeEchangeProduitsCoopec(QString t) : table(std::move(t)) {
    produitsCoopec::enCours().insert(table);
  }
  ~GardeEchangeProduitsCoopec() { produitsCoopec::enCours().remove(table); }
  GardeEchangeProduitsCoopec(const GardeEchangeProduitsCoopec&) = delete;
  GardeEchangeProduitsCoopec& operator=(const GardeEchangeProduitsCoopec&) = delete;
};

// Built on the first call and kept until the program ends, so screens and forms can hold a
// reference. The labels carry rules as well as text: lireSaisie treats a number whose label
// contains a percent sign as a share, and takes " *" off in its messages. Changing a label can
// therefore change what is accepted.
const DescripteurProduitCoopec& credit() {
  static const DescripteurProduitCoopec d{
      false,
      "credit_produit",
      {{"nom", QStringLiteral("Nom *"), GenreChamp::Texte, true},
       {"taux_interet", QStringLiteral("Taux d'intérêt (%) *"), GenreChamp::Reel, true},
       {"duree", QStringLiteral("Durée (en mois) *"), GenreChamp::Entier, true},
       {"categorie",
        QStringLiteral("Catégorie *"),
        GenreChamp::Choix,
        true,
        {QStringLiteral("CREDIT COURT TERME"), QStringLiteral("COURT MOYEN TERME"),
         QStringLiteral("CREDIT LONG TERME")}},
       {"penalite_credit", QStringLiteral("Pénalité (%)"), GenreChamp::Reel},
       {"frais_etude", QStringLiteral("Frais d'étude"), GenreChamp::Reel},
       {"devise_frais_etude",
        QStringLiteral("Devise frais d'étude"),
        GenreChamp::Choix,
        false,
        {QStringLiteral("FC"), QStringLiteral("USD"), QStringLiteral("FCFA"), QStringLiteral("EUR")}},
       {"mode_remboursement",
        QStringLiteral("Mode de remboursement"),
        GenreChamp::Choix,
        false,
        {QStringLiteral("DEGRESSIF"), QStringLiteral("CONSTANT")}},
       {"type_frais_etude",
        QStringLiteral("Type frais d'étude"),
        GenreChamp::Choix,
        false,
        {QStringLiteral("FIXE"), QStringLiteral("POURCENTAGE")}},
       {"modalite_application_penalite",
        QStringLiteral("Modalité application pénalité"),
        GenreChamp::Choix,
        false,
        {QStringLiteral("JOURNALIER"), QStringLiteral("MENSUEL"), QStringLiteral("ANNUEL")}},
       {"type_credit",
        QStringLiteral("Type de crédit"),
        GenreChamp::Choix,
        false,
        {QStringLiteral("ORDINAIRE"), QStringLiteral("URGENT"), QStringLiteral("SCOLAIRE")}},
       {"commentaire", QStringLiteral("Commentaire"), GenreChamp::TexteLong},
       {"origine_fonds", QStringLiteral("Origine des fonds"), GenreChamp::Texte}},
      {"sous_compte_credit_produit_credit", "sous_compte_credit_interet_produit_credit",
       "sous_compte_credit_pourcent_penalite", "sous_compte_credit_frais_etude", "compte_secondaire_credit",
       "compte_interet_secondaire", "compte_interet_indiv", "compte_penalite", "compte_penalite_indiv"},
      QStringLiteral("Seul un administrateur peut supprimer un produit de crédit."),
      {"/meruva/mob/sync_produits_credit.php", "produits_credit", "/meruva/mob/recuperer_produits_credit.php",
       QStringLiteral("Produits de crédit synchronisés en ligne avec succès !"),
       QStringLiteral("Produits de crédit importés avec succès !"),
       QStringLiteral("Aucun produit de crédit trouvé")},
      {"nom", "taux_interet", "duree", "categorie", "penalite_credit", "frais_etude", "devise_frais_etude",
       "mode_remboursement", "type_frais_etude", "modalite_application_penalite", "type_credit",
       "commentaire", "origine_fonds", "sys"},
      {"nom", "taux_interet", "duree", "categorie"},
      {},
      {"penalite_credit", "frais_etude"}};
  return d;
}

const DescripteurProduitCoopec& epargne() {
  // Shared by the unit of the rate and the way it is applied, so both lists offer the same
  // periods.
  static const QStringList periodes{QStringLiteral("MENSUEL"), QStringLiteral("TRIMESTRIEL"),
                                    QStringLiteral("ANNUEL")};
  // The column "type" is exchanged but has no field in the form: lireSaisie fills it from
  // type_epargne.
  static const DescripteurProduitCoopec d{
      true,
      "epargne_produit",
      {{"nom", QStringLiteral("Nom *"), GenreChamp::Texte, true},
       {"taux_interet", QStringLiteral("Taux d'intérêt (%) *"), GenreChamp::Reel, true},
       {"pourcentage_retrait", QStringLiteral("Pourcentage de retrait (%)"), GenreChamp::Reel},
       {"categorie",
        QStringLiteral("Catégorie *"),
        GenreChamp::Choix,
        true,
        {QStringLiteral("EPARGNE"), QStringLiteral("DEPOT A TERME")}},
       {"duree_interet", QStringLiteral("Durée intérêt (mois)"), GenreChamp::Entier},
       {"unite_taux_interet", QStringLiteral("Unité taux intérêt"), GenreChamp::Choix, false, periodes},
       {"type_epargne",
        QStringLiteral("Type d'épargne"),
        GenreChamp::Choix,
        false,
        {QStringLiteral("ORDINAIRE"), QStringLiteral("BLOQUEE"), QStringLiteral("SCOLARITE")}},
       {"penalite_rupture", QStringLiteral("Pénalité de rupture"), GenreChamp::Reel},
       {"unite_penalite",
        QStringLiteral("Unité pénalité"),
        GenreChamp::Choix,
        false,
        {QStringLiteral("JOUR"), QStringLiteral("MOIS"), QStringLiteral("AN")}},
       {"modalite_application_taux_interet", QStringLiteral("Modalité application taux"), GenreChamp::Choix,
        false, periodes},
       {"role",
        QStringLiteral("Rôle"),
        GenreChamp::Choix,
        false,
        {QStringLiteral("Principal"), QStringLiteral("Secondaire")}}},
      {"sous_compte_credit_taux_interet", "sous_compte_credit_penalite",
       "sous_compte_credit_pourcent_retrait", "sous_compte_credit_produit_epargne"},
      QStringLiteral("Seul un administrateur peut supprimer un produit d'épargne."),
      {"/meruva/mob/sync_produits_epargne.php", "produits_epargne",
       "/meruva/mob/recuperer_produits_epargneCoopec.php",
       QStringLiteral("Produits d'épargne synchronisés en ligne avec succès !"),
       QStringLiteral("Produits d'épargne importés avec succès !"),
       QStringLiteral("Aucun produit d'épargne trouvé")},
      {"nom", "type", "taux_interet", "pourcentage_retrait", "categorie", "duree_interet",
       "unite_taux_interet", "type_epargne", "penalite_rupture", "unite_penalite",
       "modalite_application_taux_interet", "role", "sys"},
      {"nom", "type", "taux_interet", "pourcentage_retrait", "categorie"},
      {"duree_interet"},
      {"penalite_rupture"}};
  return d;
}

// Lists the products of one idm that are not deleted, newest id first. The search matches anywhere
// in the name: "epar" becomes "%epar%", and an empty search becomes "%%", which fits each name
// that is not null. The table name is put into the text because SQL cannot bind an identifier; the
// values are bound.
Rows refreshProduits(const DescripteurProduitCoopec& d, const QString& idm, const QString& recherche) {
  if (idm.isEmpty()) return {};
  return DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND delete_status = 0 AND nom LIKE ? ORDER BY id DESC")
          .arg(nomTable(d)),
      {idm, QLatin1Char('%') + recherche + QLatin1Char('%')});
}

// Tells whether a product not deleted already bears this name under the same idm. When editing,
// excludeId leaves out the product itself: with id 7 excluded, finding row 7 alone gives false,
// and finding rows 7 and 9 gives true. A deleted product leaves its name free.
bool produitExiste(const DescripteurProduitCoopec& d, const QString& idm, const QString& nom,
                   std::optional<qint64> excludeId) {
  // "=" compares case-sensitively: the same name in other letter case is another product.
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT id FROM %1 WHERE idm = ? AND nom = ? AND delete_status = 0").arg(nomTable(d)),
      {idm, nom});
  for (const Row& l : r)
    if (!excludeId || l.value(QStringLiteral("id")).toLongLong() != *excludeId) return true;
  return false;
}

// Turns the typed texts into a row ready to store, or into the first refusal met, with the column
// to mark. Required fields are all checked before any number is read, so a missing name is
// reported ahead of a wrong rate.
std::variant<Row, RefusSaisie> lireSaisie(const DescripteurProduitCoopec& d,
                                          const QHash<QString, QString>& saisie) {
  // Spaces count as typed: only an empty required field is refused.
  for (const ChampProduitCoopec& c : d.champs)
    if (c.requis && saisie.value(QLatin1String(c.colonne)).isEmpty())
      return RefusSaisie{QStringLiteral("Veuillez remplir les champs obligatoires."), QString()};
  Row v;
  for (const ChampProduitCoopec& c : d.champs) {
    const QString col = QString::fromLatin1(c.colonne);
    // A column the form did not send reads as an empty text here.
    const QString t = saisie.value(col);
    switch (c.genre) {
      case GenreChamp::Reel:
      case GenreChamp::Entier: {
        // An empty optional number is 0; anything else must read, a decimal comma included.
        if (t.trimmed().isEmpty() && !c.requis) {
          // The zero keeps the type of the field, real or integer. A required number holding only
          // spaces does not come this way and goes to the reader below.
          v.insert(col, c.genre == GenreChamp::Reel ? QVariant(0.0) : QVariant(0));
          break;
        }
        if (c.genre == GenreChamp::Reel) {
          // Amounts and percentages: never negative; a percentage may take finer decimals and is a
          // share, 100 % at most.
          const bool pourcent = c.libelle.contains(QLatin1Char('%'));
          lecteurNombre::ReglesMontant regles;
          // "Pénalité (%)" is a share with up to 4 decimals and a ceiling, so 100.5 is refused;
          // "Frais d'étude" is an amount with 2 decimals and no ceiling set here.
          regles.decimales = pourcent ? 4 : 2;
          QString libelle = c.libelle;
          libelle.remove(QStringLiteral(" *"));
          const lecteurNombre::MontantSaisi n = lecteurNombre::montant(t, libelle, regles);
          if (!n) return RefusSaisie{n.refus, col};
          if (pourcent && *n > 100) return RefusSaisie{libelle + QStringLiteral(" : 100 % au plus."), col};
          v.insert(col, *n);
        } else {
          // Whole numbers, such as the duration in months, share one general message, where real
          // numbers get a refusal that names the field.
          const auto n = lecteurNombre::lireEntier(t);
          if (!n) return RefusSaisie{kInvalide, col};
          v.insert(col, *n);
        }
        break;
      }
      default:
        // Choices and texts are stored as they came, a former choice outside the list included.
        v.insert(col, t);
    }
  }
  // Replaces the raw name put in by the loop: " Epargne A " becomes "Epargne A", so spaces around
  // a name do not get past the duplicate check.
  v.insert(QStringLiteral("nom"), saisie.value(QStringLiteral("nom")).trimmed());
  // Runs after the loop because it copies the value the loop has just stored for type_epargne.
  if (d.epargne) v.insert(QStringLiteral("type"), v.value(QStringLiteral("type_epargne")));
  return v;
}

// Inserts a new product unless the name is taken, and returns the refusal text in that case. The
// row from the form lacks the owner, the sub-accounts, the deletion flag, the time and the iu, so
// they are added here.
std::optional<QString> ajouterProduit(const DescripteurProduitCoopec& d, const QString& idm, Row valeurs) {
  if (produitExiste(d, idm, valeurs.value(QStringLiteral("nom")).toString()))
    return QStringLiteral("Ce produit existe déjà !");
  valeurs.insert(QStringLiteral("idm"), idm);
  for (const QString& c : d.sousComptes) valeurs.insert(c, QString(""));
  valeurs.insert(QStringLiteral("delete_status"), 0);
  valeurs.insert(QStringLiteral("sys"), horodatageSys());
  // Together with idm this forms the key by which fusionner matches a received product to a stored
  // one; the local id plays no part in that match.
  valeurs.insert(QStringLiteral("iu"), iuAleatoire(10));
  DatabaseService::instance().insert(nomTable(d), valeurs);
  return std::nullopt;
}

std::optional<QString> modifierProduit(const DescripteurProduitCoopec& d, const QString& idm, qint64 id,
                                       Row valeurs) {
  // Passing the id lets a product keep its own name; only another one bearing it is a refusal.
  if (produitExiste(d, idm, valeurs.value(QStringLiteral("nom")).toString(), id))
    return QStringLiteral("Un autre produit porte déjà ce nom !");
  valeurs.insert(QStringLiteral("sys"), horodatageSys());
  // The row holds the form's columns and the new time, so iu, idm, the sub-accounts and
  // delete_status keep their stored values.
  DatabaseService::instance().update(nomTable(d), valeurs, QStringLiteral("id = ?"), {id});
  return std::nullopt;
}

// Checks the role itself as well, so the rule holds for callers other than the screen. The row is
// flagged and not removed: envoiProduits reads rows whatever their flag, which is how a deletion
// reaches the server.
std::optional<QString> supprimerProduit(const DescripteurProduitCoopec& d, qint64 id) {
  if (PreferencesStore::instance().texte(QStringLiteral("role")) != QLatin1String("Admin"))
    return d.refusSuppression;
  DatabaseService::instance().update(nomTable(d), Row{{QStringLiteral("delete_status"), 1}},
                                     QStringLiteral("id = ?"), {id});
  return std::nullopt;
}

bool echangeEnCours(const DescripteurProduitCoopec& d) {
  return produitsCoopec::enCours().contains(nomTable(d));
}

// Sends all rows of the idm in one request and reports the outcome. If the table already has an
// exchange running, it returns an empty outcome without contacting the server.
QCoro::Task<IssueEchange> envoiProduits(const DescripteurProduitCoopec& d) {
  if (echangeEnCours(d)) co_return IssueEchange{};
  // Taken right after the test, with no co_await between the two, so another exchange cannot slip
  // in. It must also come before the first wait.
  GardeEchangeProduitsCoopec garde(nomTable(d));
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idsuc = preference::texte(QStringLiteral("idsuc"));
  QString echec;
  try {
    // No filter on delete_status, unlike the list on screen: deleted products have to be sent too.
    const Rows lignes = DatabaseService::instance().rawQuery(
        QStringLiteral("SELECT * FROM %1 WHERE idm = ? ORDER BY id").arg(nomTable(d)), {idm});
    if (lignes.isEmpty()) throw ErreurMeruva(QStringLiteral("Exception: Aucune donnée à synchroniser !"));
    // The qualified name is needed, since the local variable hides the function from its own
    // declaration onward.
    const QStringList colonnes = produitsCoopec::colonnes(d);
    EcrivainJson j;
    j.debutTableau();
    for (const Row& l : lignes) {
      j.debutObjet();
      // Writes each column of the table under its own name, so the server receives id, iu and
      // delete_status along with the form's columns.
      for (const QString& c : colonnes) j.membre(c, l.value(c));
      j.finObjet();
    }
    j.finTableau();
    ChampsFormulaire champs{{QString::fromLatin1(d.echange.champEnvoi), QString::fromUtf8(j.texte())},
                            {QStringLiteral("idm"), idm},
                            {QStringLiteral("idsuc"), idsuc}};
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(d.echange.cheminEnvoi), std::move(champs),
        horloge::delaiMs(EchangeProduits::kDelaiEnvoiMs));
    // Status 0 means that no HTTP answer came, so the text describes the failed connection. The
    // checks then go from the outside in: HTTP status, JSON object, and the status given inside
    // the answer.
    if (r.statutHttp == 0) throw ErreurMeruva(r.texteEchec());
    if (r.statutHttp != 200)
      throw ErreurMeruva(QStringLiteral("Exception: Erreur serveur : ") + QString::number(r.statutHttp));
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Réponse illisible du serveur"));
    if (!serveur::status(doc.object()))
      throw ErreurMeruva(QStringLiteral("Exception: ") + serveur::message(doc.object()));
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  if (!echec.isEmpty()) {
    qInfo().noquote() << echec;
    co_return IssueEchange{QStringLiteral("Erreur : ") + echec, false};
  }
  co_return IssueEchange{d.echange.succesEnvoi, true};
}

// Merges the received products into the table, matching them on iu and idm. For each product it
// prepares two rows: one with the columns to update if it is known, one with the defaults to
// insert if it is new.
void fusionner(Executor& ex, const DescripteurProduitCoopec& d, const QJsonArray& data, quint64 depuis) {
  const QString t = nomTable(d);
  QStringList nouveauVide;
  // Collects the columns that no other default list covers. For credit products, "duree" is
  // already in nouveauNul and "frais_etude" in nouveauZeroReel, so both are skipped, while
  // "commentaire" is kept.
  for (const QString& c : produitsCoopec::colonnes(d))
    if (c != QLatin1String("id") && c != QLatin1String("idm") && c != QLatin1String("iu") &&
        c != QLatin1String("delete_status") && !d.nouveauNul.contains(c) && !d.nouveauZero.contains(c) &&
        !d.nouveauZeroReel.contains(c))
      nouveauVide << c;
  FusionRecue fusion(ex, t, {QStringLiteral("iu"), QStringLiteral("idm")}, depuis);
  for (const QJsonValue& v : data) {
    // Stops at the first entry that is not an object; the products before it have already been
    // given to the merge.
    if (!v.isObject()) throw ErreurMeruva(QStringLiteral("« data » ne contient pas que des produits"));
    const QJsonObject o = v.toObject();
    const QString iu = cle(o, "iu");
    const QString idm = cle(o, "idm");
    // An answer without this member counts as a product that is not deleted.
    const QVariant supprime = valeurRecue(o, QStringLiteral("delete_status"), 0);
    Row valeurs;
    // A column absent from the answer is passed on as null here, whereas a new product gets the
    // default of its list.
    for (const QString& c : d.colonnesMaj) valeurs.insert(c, valeurRecue(o, c, QVariant()));
    valeurs.insert(QStringLiteral("delete_status"), supprime);
    // A new product gets every column, its defaults where the answer has none.
    Row nouveau{{QStringLiteral("delete_status"), supprime}};
    for (const QString& c : d.nouveauNul) nouveau.insert(c, valeurRecue(o, c, QVariant()));
    for (const QString& c : d.nouveauZero) nouveau.insert(c, valeurRecue(o, c, 0));
    for (const QString& c : d.nouveauZeroReel) nouveau.insert(c, valeurRecue(o, c, 0.0));
    for (const QString& c : nouveauVide) nouveau.insert(c, valeurRecue(o, c, QString("")));
    // The key travels apart from both rows, which is why neither of them contains iu or idm.
    fusion.ecrire({iu, idm}, valeurs, nouveau);
  }
}

// Fetches the products from the server and merges them. The outcome also says whether to show a
// toast and whether the list needs reloading, which is separate from success.
QCoro::Task<IssueEchange> recevoirProduits(const DescripteurProduitCoopec& d) {
  if (echangeEnCours(d)) co_return IssueEchange{};
  GardeEchangeProduitsCoopec garde(nomTable(d));
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString idsuc = preference::texte(QStringLiteral("idsuc"));
  // Without both identifiers no request is sent. The third value asks for a toast, and this is the
  // only outcome that does.
  if (idm.isEmpty() || idsuc.isEmpty())
    co_return IssueEchange{QStringLiteral("Erreur : ID utilisateur ou succursale manquant !"), false, true};
  bool fusion = false;
  QString echec;
  try {
    ChampsFormulaire champs{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idsuc}};
    // Read before the request leaves, so the mark dates from before the wait. Taken after the
    // answer, it would also cover what was acknowledged in the meantime.
    const quint64 depuis = pull::sequenceAcquittements();
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(d.echange.cheminRecuperation), std::move(champs),
        horloge::delaiMs(EchangeProduits::kDelaiRecuperationMs));
    if (r.statutHttp == 0)
      throw ErreurMeruva(r.echec == EchecServeur::DelaiDepasse
                             ? QStringLiteral("Exception: Délai d'attente de la requête dépassé")
                             : r.texteEchec());
    // Returned directly and not thrown, so the text does not get the synchronisation prefix: a 500
    // gives "Erreur serveur : 500."
    if (r.statutHttp != 200)
      co_return IssueEchange{QStringLiteral("Erreur serveur : %1.").arg(r.statutHttp), false};
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Réponse illisible du serveur"));
    const QJsonObject o = doc.object();
    const QJsonValue data = o.value(QStringLiteral("data"));
    // A refusal by the server and an answer without data end alike: its own message if it gave
    // one, else the text for no product found. Nothing was written, so no reload is asked for.
    if (!serveur::status(o) || data.isUndefined() || data.isNull()) {
      const QString m = serveur::message(o);
      co_return IssueEchange{m.isEmpty() ? d.echange.aucunTrouve : m, false};
    }
    if (!data.isArray()) throw ErreurMeruva(QStringLiteral("« data » n'est pas une liste"));
    // Set before the first write, so that if the merge throws half way the outcome still asks the
    // screen to reload.
    fusion = true;
    Executor* db = co_await DatabaseService::instance().database();
    fusionner(*db, d, data.toArray(), depuis);
  } catch (const std::exception& e) {
    echec = texteErreur(e);
  }
  // The last value is false for a failure before the merge, such as a timeout, and true once the
  // merge was about to start.
  if (!echec.isEmpty()) co_return IssueEchange{kErreurSync + echec, false, false, fusion};
  co_return IssueEchange{d.echange.succesImport, true, false, true};
}
}  // namespace produitsCoopec
