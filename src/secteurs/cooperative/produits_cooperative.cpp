/*
 * Manages the savings and loan products of a co-op branch: lists them, checks what was typed,
 * stores it, and exchanges it with the server. One descriptor per kind gives the table, choices,
 * columns and server paths, so the same functions serve both. Input goes through valider, whose
 * row is then passed to addProduit or updateProduit. Deleting only marks the row, which a later
 * sending still carries. Sending reports failures by throwing, while receiving turns them into a
 * result with a message.
 */
#include "secteurs/cooperative/produits_cooperative.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/database_service.h"
#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/iu_aleatoire.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "sync/fusion_recue.h"
#include "sync/pull_commun.h"

namespace produitsCooperative {
namespace {
// Category texts as stored in the rows, compared exactly; a row whose text matches none of them
// falls through to the default cases below. kDat is the category, while kDat_ is the column of its
// rate.
const QString kOuverte = QStringLiteral("COTISATION OUVERTE");
const QString kFermee = QStringLiteral("COTISATION FERMEE");
const QString kDat = QStringLiteral("DAT");
const QString kTottine = QStringLiteral("TOTTINE");
const QString kCourant = QStringLiteral("COURANT");
const QString kDat_ = QStringLiteral("pourcentage_dat");
const QString kRetrait = QStringLiteral("pourcentage_retrait");
const QString kCotisation = QStringLiteral("montant_cotisation");
const QString kDevise = QStringLiteral("devise");
const QString kFrequence = QStringLiteral("frequence_interet");

// A table name can't be bound as an SQL parameter, so it is put into the text; it comes from the
// descriptors only, not from input.
QString table(const DescripteurProduits& d) { return QString::fromLatin1(d.table); }

QString horodatageSys() { return horloge::maintenant().toString(formatsDate::kMomentStocke); }

// A field that holds text but no amount or rate (letters, a negative, too many decimals): the refusal
// says so, rather than "fill in every field". Empty is left to the caller.
QString nonLu(const Row& saisie, const QString& cle, const char* libelle, int decimales = 4) {
  const QString t = saisie.value(cle).toString().trimmed();
  if (t.isEmpty()) return {};
  // The limit depends on the field: rates keep the default of 4 decimals, the contribution amount
  // asks for 2.
  lecteurNombre::ReglesMontant regles;
  regles.decimales = decimales;
  return lecteurNombre::montant(t, QString::fromUtf8(libelle), regles).refus;
}

// A rate of the co-op is a share, from 0 to 100 %: past 100 % a withdrawal fee would exceed the
// withdrawal, a loan's interest or penalty its principal.
QString pourcentNonLu(const Row& saisie, const QString& cle, const char* libelle) {
  if (QString refus = nonLu(saisie, cle, libelle); !refus.isEmpty()) return refus;
  // Reached only once the text itself raised no refusal. 100 passes, 100.5 is refused, and a value
  // left empty passes here so that valider can ask for it.
  const auto v = lecteurNombre::valeur(saisie.value(cle));
  if (v && *v > 100) return QString::fromUtf8(libelle) + QStringLiteral(" : 100 % au plus.");
  return {};
}
QString retraitNonLu(const Row& saisie) { return pourcentNonLu(saisie, kRetrait, "Pourcentage de retrait"); }

// A missing field and a JSON null both become a null string variant, so a column the server leaves
// out still gets an entry in the row.
QVariant valeurRecue(const QJsonObject& o, const QString& cle) {
  const QJsonValue v = o.value(cle);
  if (v.isUndefined() || v.isNull()) return QVariant(QMetaType(QMetaType::QString));
  return v.toVariant();
}

// A key part must be text: an iu sent as the number 12 throws instead of being converted, and
// recevoirProduits then stops the import with this message.
QString identite(const QJsonObject& o, const char* cle) {
  const QJsonValue v = o.value(QString::fromLatin1(cle));
  if (v.isUndefined() || v.isNull()) return {};
  if (!v.isString()) throw ErreurMeruva(QStringLiteral("« %1 » n'est pas un texte").arg(QLatin1String(cle)));
  return v.toString();
}
}  // namespace

// Built once and kept for the whole run, which lets the coroutines below hold the descriptor by
// reference across their waits. The list of received columns leaves out iu, idm and id_suc because
// recevoirProduits passes these separately as the row's key.
const DescripteurProduits& epargne() {
  static const DescripteurProduits d{
      true,
      "produit_epargne",
      QStringLiteral("Ajouter un Produit ou Libellé"),
      {kOuverte, kFermee, kDat, kTottine, kCourant},
      QStringLiteral("Fréquence d'Intérêt"),
      "frequence_interet",
      {QStringLiteral("Journalier"), QStringLiteral("Hebdo"), QStringLiteral("Mensuel"),
       QStringLiteral("Annuel")},
      QString(""),
      {QStringLiteral("produit"), QStringLiteral("categorie"), kDat_, kRetrait, kCotisation, kDevise,
       kFrequence, QStringLiteral("date_debut"), QStringLiteral("sys"), QStringLiteral("status")},
      {"/meruva/mob/sync_produits_epargne.php", "produits_epargne",
       "/meruva/mob/recuperer_produits_epargne.php",
       QStringLiteral("Produits d'épargne synchronisés en ligne avec succès !"),
       QStringLiteral("Produits d'épargne importés avec succès !"),
       QStringLiteral("Aucun produit d'épargne trouvé")}};
  return d;
}

// Loans have two rates and a repayment mode but no date_debut, which is why addProduit and
// updateProduit write that column for savings only.
const DescripteurProduits& credit() {
  static const DescripteurProduits d{
      false,
      "produit_credit",
      QStringLiteral("Ajouter un Produit de Crédit"),
      {QStringLiteral("CREDIT COURT TERME"), QStringLiteral("COURT MOYEN TERME"),
       QStringLiteral("CREDIT LONG TERME")},
      QStringLiteral("Mode de Remboursement"),
      "mode_remboursement",
      {QStringLiteral("DEGRESSIF"), QStringLiteral("CONSTANT")},
      QStringLiteral("no"),
      {QStringLiteral("produit"), QStringLiteral("categorie"), QStringLiteral("taux"),
       QStringLiteral("pourcentage_penalite"), QStringLiteral("mode_remboursement"), QStringLiteral("sys"),
       QStringLiteral("status")},
      {"/meruva/mob/sync_produits_credit.php", "produits_credit", "/meruva/mob/recuperer_produits_credit.php",
       QStringLiteral("Produits de crédit synchronisés en ligne avec succès !"),
       QStringLiteral("Produits de crédit importés avec succès !"),
       QStringLiteral("Aucun produit de crédit trouvé")}};
  return d;
}

// Lists the branch's products with status 0, so deleted ones stay hidden. The search also covers
// the descriptor's own column: the interest frequency for savings, the repayment mode for loans.
Rows refreshProduits(const DescripteurProduits& d, const QString& recherche) {
  // "dat" becomes "%dat%", found anywhere in the text; SQLite's LIKE ignores case for ASCII
  // letters. An empty search becomes "%%", which matches whatever text is there.
  const QString motif = QLatin1Char('%') + recherche + QLatin1Char('%');
  return DatabaseService::instance().rawQuery(
      QStringLiteral(
          "SELECT * FROM %1 WHERE idm=? AND id_suc=? AND status=? AND (produit LIKE ? OR categorie "
          "LIKE ? OR %2 LIKE ?) ORDER BY id")
          .arg(table(d), QLatin1String(d.colonneListe)),
      {preference::renseigne(QStringLiteral("idm"), QStringLiteral("no")),
       preference::renseigne(QStringLiteral("idsuc"), QStringLiteral("no")), 0, motif, motif, motif});
}

// The fields a savings category uses. The open contribution uses none, and gives the same empty
// list as a loan category or an unknown one.
QStringList champsCategorie(const QString& c) {
  if (c == kFermee) return {kCotisation, kDevise};
  if (c == kDat) return {kDat_, kRetrait, kFrequence};
  if (c == kTottine || c == kCourant) return {kRetrait};
  return {};
}

// The complement of champsCategorie: for each of the five savings categories, the two lists
// together hold the five optional fields once. A field added to one category must be placed in
// both functions and in the matching branch of valider.
QStringList champsVidesPour(const QString& c) {
  if (c == kOuverte) return {kDat_, kRetrait, kCotisation, kDevise, kFrequence};
  if (c == kFermee) return {kDat_, kRetrait, kFrequence};
  if (c == kDat) return {kCotisation, kDevise};
  if (c == kTottine || c == kCourant) return {kDat_, kCotisation, kDevise, kFrequence};
  return {};
}

// Returns the row to store, or the refusal to show as a text. Unreadable or excessive figures are
// reported before empty fields, so the user reads the precise reason first.
std::variant<Row, QString> valider(const DescripteurProduits& d, const Row& s) {
  const QString nom = enTexte::champ(s, QStringLiteral("produit"));
  const QString categorie = enTexte::champ(s, QStringLiteral("categorie"));
  if (!d.epargne) {
    const QString mode = enTexte::champ(s, QStringLiteral("mode_remboursement"));
    const auto taux = lecteurNombre::valeur(s.value(QStringLiteral("taux")));
    const auto penalite = lecteurNombre::valeur(s.value(QStringLiteral("pourcentage_penalite")));
    // An unreadable rate is refused, never stored as a loan at 0 %.
    for (const QString& refus :
         {pourcentNonLu(s, QStringLiteral("taux"), "Taux d'intérêt"),
          pourcentNonLu(s, QStringLiteral("pourcentage_penalite"), "Pourcentage de pénalité")})
      if (!refus.isEmpty()) return refus;
    // The rates are optionals, so a typed 0 counts as filled in and only a missing value is
    // refused.
    if (nom.isEmpty() || categorie.isEmpty() || mode.isEmpty() || !taux || !penalite)
      return QStringLiteral("Veuillez remplir tous les champs !");
    return Row{{QStringLiteral("produit"), nom},
               {QStringLiteral("categorie"), categorie},
               {QStringLiteral("taux"), *taux},
               {QStringLiteral("pourcentage_penalite"), *penalite},
               {QStringLiteral("mode_remboursement"), mode}};
  }
  if (nom.isEmpty() || categorie.isEmpty())
    return QStringLiteral("Veuillez remplir le nom du produit et la catégorie !");
  // Starts with every category field at its neutral value, and the branches fill in only what
  // their category uses. When a DAT product at 5 % is changed to COURANT, updateProduit thus
  // overwrites the old pourcentage_dat with 0. COTISATION OUVERTE keeps all the defaults.
  Row v{{QStringLiteral("produit"), nom},
        {QStringLiteral("categorie"), categorie},
        {kDat_, 0.0},
        {kRetrait, 0.0},
        {kCotisation, 0.0},
        {kDevise, QString("")},
        {kFrequence, QString("")}};
  if (categorie == kFermee) {
    const auto m = lecteurNombre::valeur(s.value(kCotisation));
    // Tested before the missing amount, since a text that can't be read would otherwise be
    // answered as if nothing had been typed.
    if (QString refus = nonLu(s, kCotisation, "Montant de cotisation", 2); !refus.isEmpty()) return refus;
    if (!m) return QStringLiteral("Veuillez saisir le montant de cotisation !");
    v.insert(kCotisation, *m);
    v.insert(kDevise, enTexte::champ(s, kDevise));
  } else if (categorie == kDat) {
    const auto dat = lecteurNombre::valeur(s.value(kDat_));
    const auto retrait = lecteurNombre::valeur(s.value(kRetrait));
    // An empty stored frequency counts as none chosen.
    const QString frequence = enTexte::champ(s, kFrequence);
    for (const QString& refus : {pourcentNonLu(s, kDat_, "Pourcentage DAT"), retraitNonLu(s)})
      if (!refus.isEmpty()) return refus;
    // All three are required for DAT; a rate of 0 is accepted, an empty frequency is not.
    if (!dat || !retrait || frequence.isEmpty()) return QStringLiteral("Veuillez remplir tous les champs !");
    v.insert(kDat_, *dat);
    v.insert(kRetrait, *retrait);
    v.insert(kFrequence, frequence);
  } else if (categorie == kTottine || categorie == kCourant) {
    const auto retrait = lecteurNombre::valeur(s.value(kRetrait));
    if (QString refus = retraitNonLu(s); !refus.isEmpty()) return refus;
    if (!retrait) return QStringLiteral("Veuillez saisir le pourcentage de retrait !");
    v.insert(kRetrait, *retrait);
  }
  return v;
}

// Returns the new product's iu, or an empty string when the name is already taken. The comparison
// is exact and covers only the rows in affiches, so the caller decides what counts as a duplicate.
QString addProduit(const DescripteurProduits& d, const Row& valeurs, const Rows& affiches) {
  const QString nom = enTexte::champ(valeurs, QStringLiteral("produit"));
  for (const Row& r : affiches)
    if (enTexte::champ(r, QStringLiteral("produit")) == nom) return {};
  Row l = valeurs;
  // iu identifies the product in exchanges with the server, together with idm and id_suc; the
  // local id is not part of that key.
  const QString iu = iuAleatoire(10);
  l.insert(QStringLiteral("iu"), iu);
  if (d.epargne) l.insert(QStringLiteral("date_debut"), QString(""));
  l.insert(QStringLiteral("sys"), horodatageSys());
  l.insert(QStringLiteral("idm"), preference::renseigne(QStringLiteral("idm"), d.firmeManquante));
  l.insert(QStringLiteral("id_suc"), preference::renseigne(QStringLiteral("idsuc"), d.firmeManquante));
  // Status 0 is what refreshProduits looks for; deleteProduit sets it to 1.
  l.insert(QStringLiteral("status"), QStringLiteral("0"));
  DatabaseService::instance().insert(table(d), l, Conflit::Replace);
  return iu;
}

// Writes the given columns and a new sys. With a row from valider, the iu, idm, id_suc and status
// stay as they were, so the product keeps its identity for the next exchange.
void updateProduit(const DescripteurProduits& d, qint64 id, const Row& valeurs) {
  Row l = valeurs;
  if (d.epargne) l.insert(QStringLiteral("date_debut"), QString(""));
  l.insert(QStringLiteral("sys"), horodatageSys());
  DatabaseService::instance().update(table(d), l, QStringLiteral("id=?"), {id});
}

// Returns false, with nothing changed, unless the stored role is exactly "Admin". The row is
// marked rather than removed, so envoiProduits still sends it and the server can learn of the
// deletion.
bool deleteProduit(const DescripteurProduits& d, qint64 id) {
  if (PreferencesStore::instance().texte(QStringLiteral("role")) != QLatin1String("Admin")) return false;
  DatabaseService::instance().update(table(d), {{QStringLiteral("status"), QStringLiteral("1")}},
                                     QStringLiteral("id=?"), {id});
  return true;
}

// One string per line of the card. A figure that can't be read shows as 0; the open contribution
// and the loan categories have no subtitle.
QStringList buildProductSubtitle(const Row& l) {
  const QString c = enTexte::champ(l, QStringLiteral("categorie"));
  const auto nombre = [&l](const QString& cle) { return lecteurNombre::valeur(l.value(cle)).value_or(0); };
  if (c == kFermee)
    return {QStringLiteral("💰 ") + montants::formatMontant(nombre(kCotisation), enTexte::champ(l, kDevise))};
  if (c == kDat)
    return {QStringLiteral("📈 DAT: ") + montants::formatPourcent(nombre(kDat_)),
            QStringLiteral("💰 Retrait: ") + montants::formatPourcent(nombre(kRetrait)),
            QStringLiteral("🔄 Fréquence: ") + enTexte::champ(l, kFrequence)};
  if (c == kTottine || c == kCourant)
    return {QStringLiteral("💰 Retrait: ") + montants::formatPourcent(nombre(kRetrait))};
  return {};
}

// Loan categories and unknown texts get the final grey.
QString getCategoryColor(const QString& c) {
  if (c == kOuverte) return QStringLiteral("#8E44AD");
  if (c == kFermee) return QStringLiteral("#D93025");
  if (c == kDat) return QStringLiteral("#1A73E8");
  if (c == kTottine) return QStringLiteral("#F08C00");
  if (c == kCourant) return QStringLiteral("#1E8E3E");
  return QStringLiteral("#80868B");
}

// An empty iu sends all the branch's products, any other just that one. The iu is taken by value
// because the coroutine may outlive the caller's string.
QCoro::Task<> envoiProduits(const DescripteurProduits& d, QString iu) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString suc = preference::texte(QStringLiteral("idsuc"));
  QString sql = QStringLiteral("SELECT * FROM %1 WHERE idm = ? AND id_suc = ?").arg(table(d));
  QVariantList args{idm, suc};
  if (!iu.isEmpty()) {
    sql += QStringLiteral(" AND iu = ?");
    args << iu;
  }
  // No filter on status: deleted products are sent too. With nothing to send, it throws before any
  // request is made.
  const Rows lignes = DatabaseService::instance().rawQuery(sql + QStringLiteral(" ORDER BY id"), args);
  if (lignes.isEmpty()) throw ErreurMeruva(QStringLiteral("Aucune donnée à synchroniser !"));
  EcrivainJson j;
  j.debutTableau();
  for (const Row& l : lignes) {
    j.debutObjet();
    // Every column, in the table's order, as stored.
    for (const Row& c :
         DatabaseService::instance().rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table(d))))
      j.membre(enTexte::champ(c, QStringLiteral("name")), l.value(enTexte::champ(c, QStringLiteral("name"))));
    j.finObjet();
  }
  j.finTableau();
  // The whole list travels as JSON text in one form field, whose name the descriptor gives, beside
  // the ids of the firm and the branch.
  ChampsFormulaire champs{{QString::fromLatin1(d.echange.champEnvoi), QString::fromUtf8(j.texte())},
                          {QStringLiteral("idm"), idm},
                          {QStringLiteral("idsuc"), suc}};
  const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(d.echange.cheminEnvoi), std::move(champs),
      horloge::delaiMs(EchangeProduits::kDelaiEnvoiMs));
  // A status of 0 means no HTTP answer came. This case throws ErreurServeur, which carries the
  // kind of failure, so a caller can tell it from a refusal by the server.
  if (r.statutHttp == 0) throw ErreurServeur(r.echec, r.texteEchec());
  if (r.statutHttp != 200)
    throw ErreurMeruva(QStringLiteral("Erreur serveur : ") + QString::number(r.statutHttp));
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
  if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Réponse invalide"));
  // An answer of 200 can still be a refusal: the status inside the JSON decides, and the server's
  // own message is passed on.
  if (!serveur::status(doc.object())) throw ErreurMeruva(serveur::message(doc.object()));
}

// Unlike envoiProduits, it hands failures back as a result with a message and false, because the
// standard exceptions thrown in the try block are caught at its end.
QCoro::Task<ResultatRecuperation> recevoirProduits(const DescripteurProduits& d) {
  const QString idm = preference::texte(QStringLiteral("idm"));
  const QString suc = preference::texte(QStringLiteral("idsuc"));
  if (idm.isEmpty() || suc.isEmpty())
    co_return ResultatRecuperation{QStringLiteral("Erreur : ID utilisateur ou succursale manquant !"), false};
  try {
    ChampsFormulaire champs{{QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), suc}};
    // Read before the request leaves and passed to the merge, so it marks the moment of asking;
    // read after the wait, it would also count what was acknowledged meanwhile.
    const quint64 depuis = pull::sequenceAcquittements();
    const ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
        QString::fromLatin1(d.echange.cheminRecuperation), std::move(champs),
        horloge::delaiMs(EchangeProduits::kDelaiRecuperationMs));
    if (r.statutHttp == 0)
      throw ErreurMeruva(r.echec == EchecServeur::DelaiDepasse
                             ? QStringLiteral("Délai d'attente de la requête dépassé")
                             : r.texteEchec());
    if (r.statutHttp != 200)
      co_return ResultatRecuperation{QStringLiteral("Erreur serveur : %1.").arg(r.statutHttp), false};
    const QJsonDocument doc = QJsonDocument::fromJson(r.corps);
    if (!doc.isObject()) throw ErreurMeruva(QStringLiteral("Réponse invalide"));
    const QJsonObject o = doc.object();
    // A refusal and an answer without data end the same way: the server's message if there is one,
    // else the descriptor's text for nothing found.
    if (!serveur::status(o) || !o.contains(QStringLiteral("data")) ||
        o.value(QStringLiteral("data")).isNull()) {
      const QString m = serveur::message(o);
      co_return ResultatRecuperation{m.isEmpty() ? d.echange.aucunTrouve : m, false};
    }
    if (!o.value(QStringLiteral("data")).isArray())
      throw ErreurMeruva(QStringLiteral("« data » n'est pas une liste"));
    const QJsonArray data = o.value(QStringLiteral("data")).toArray();
    // Row by row: the rows merged before a failure stay.
    Executor* db = co_await DatabaseService::instance().database();
    // The three names are the key by which received rows are matched; the values given to ecrire
    // must follow the same order.
    FusionRecue fusion(*db, table(d), {QStringLiteral("iu"), QStringLiteral("idm"), QStringLiteral("id_suc")},
                       depuis);
    for (const QJsonValue& v : data) {
      const QJsonObject ligne = v.toObject();
      Row valeurs;
      // Goes by the descriptor's columns, not the answer's fields: an extra field from the server
      // is ignored, an absent one enters as null.
      for (const QString& c : d.colonnesRecues) valeurs.insert(c, valeurRecue(ligne, c));
      fusion.ecrire({identite(ligne, "iu"), identite(ligne, "idm"), identite(ligne, "id_suc")}, valeurs);
    }
    // An empty list also ends here and counts as a success, since only missing or null data means
    // nothing was found.
    co_return ResultatRecuperation{d.echange.succesImport, true};
  } catch (const std::exception& e) {
    co_return ResultatRecuperation{QStringLiteral("Erreur lors de la synchronisation : ") + texteErreur(e),
                                   false};
  }
}
}  // namespace produitsCooperative
