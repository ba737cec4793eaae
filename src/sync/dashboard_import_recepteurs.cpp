// The receivers of the branch import: one descriptor per fixed-column table, and the tables with
// rules of their own (products, movements, sale lines, inventories, customers, categories, waiters,
// branches, attendance). No receiver overwrites, updates or deletes a local row still to send.
#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <functional>

#include "core/api_http.h"
#include "core/cle_ligne.h"
#include "core/erreur.h"
#include "core/executor.h"
#include "core/horloge.h"
#include "core/insertion_groupee.h"
#include "core/journee_commerciale.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/proprietaires.h"
#include "core/registre_sync.h"
#include "stock/stock_service.h"
#include "sync/dashboard_import_service.h"
#include "sync/pull_commun.h"

namespace {

// How a column takes its value from the server row.
enum class FormeImport {
  Envoye,  // the JSON value as is; missing writes NULL
  Texte,   // its text; "" when missing
  Nombre,  // a real number; 0 when missing or not a number
  OuVide,  // as sent; "" when missing
  // The value held by the descriptor, whatever the server sent.
  Constante,
  Defaut,  // as sent; the given text when missing or empty
};

// One column of a fixed table. valeur serves the Constante and Defaut forms and is ignored by the
// others.
struct ColImport {
  QString nom;
  FormeImport forme = FormeImport::Envoye;
  QVariant valeur{};
};

// Remplacer goes through _upsert; InsererSeulement adds unknown rows and leaves a row already
// there untouched, whatever its state.
enum class ModeImport { Remplacer, InsererSeulement };

// Describes one server action and the local table it fills, so that ecrireFixe can serve them
// without code of their own. The entries are built by position in several places: a field added in
// the middle shifts the values in those initialisers.
struct RecepteurFixe {
  QString action;
  QString table;
  QStringList cle;              // matched and written as text, read from the row
  bool idmImport = false;       // the key's firm is the import's
  bool succursaleVide = false;  // the request asks for the whole firm
  // The request also carries start_date and end_date.
  bool dates = false;
  bool copieTout = false;  // every field that is a column, missing as ""; then etat "ok"
  // Ignored when copieTout is set, since the fields then come from the row itself.
  QList<ColImport> colonnes;
  ModeImport mode = ModeImport::Remplacer;
};

// A JSON null and an absent field are the same here; an empty string is a value that was sent and
// does not count as missing.
bool estManquant(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }

QVariant ouVide(const QJsonValue& v) { return estManquant(v) ? QVariant(QString()) : pull::valeurSql(v); }

// Gives the value to write for one column. The field read from the server row has the same name as
// the local column, so a column under another name on the server cannot be described this way.
QVariant valeurImport(const ColImport& c, const QJsonObject& row) {
  const QJsonValue v = row.value(c.nom);
  switch (c.forme) {
    case FormeImport::Envoye:
      return pull::valeurSql(v);
    case FormeImport::Texte:
      return serveur::texte(v);
    case FormeImport::Nombre:
      return lecteurNombre::valeur(v).value_or(0.0);
    case FormeImport::OuVide:
      return ouVide(v);
    case FormeImport::Constante:
      return c.valeur;
    case FormeImport::Defaut:
      // For mode_paiement with the default "Cash", a missing or "" value gives "Cash" and any
      // other text is kept as sent.
      return serveur::texte(v).isEmpty() ? c.valeur : pull::valeurSql(v);
  }
  return {};
}

// Turns a space-separated list of names into columns of one form. Lists of different forms are
// joined with +, as for the expenses, whose journee and heure become "" instead of NULL when
// missing.
QList<ColImport> envoyes(const char* noms, FormeImport forme = FormeImport::Envoye) {
  QList<ColImport> l;
  for (const QString& n : QString::fromLatin1(noms).split(QLatin1Char(' '), Qt::SkipEmptyParts))
    l.append({n, forme});
  return l;
}

// The order counts: the first column is the one handed to lignesSaines, and ligneFixe binds the
// values in this order.
const QStringList kCleIu{QStringLiteral("iu"), QStringLiteral("idm"), QStringLiteral("id_suc")};
const QStringList kCleCode{QStringLiteral("code"), QStringLiteral("idm"), QStringLiteral("id_suc")};

// The list is built once, on first use, and is constant afterwards, so the pointers handed out by
// recepteurFixe stay valid for the life of the program.
const QList<RecepteurFixe>& recepteursFixes() {
  static const QList<RecepteurFixe> r = [] {
    QList<RecepteurFixe> l;
    // The four false values are idmImport, succursaleVide, dates and copieTout. A table that
    // departs from them is adjusted through l.last() right after its call, so nothing may be
    // appended in between.
    auto remplacer = [&](const char* action, const char* table, QList<ColImport> cols,
                         QStringList cle = kCleIu) {
      l.append(
          {QString::fromLatin1(action), QString::fromLatin1(table), cle, false, false, false, false, cols});
    };
    // Trade and general tables.
    remplacer(
        "get_depenses", "depenses",
        envoyes(
            "motif categorie montant mois annee date_operation beneficiaire user status id_user devise etat "
            "type_depense mode_paiement") +
            envoyes("journee heure", FormeImport::OuVide));
    l.last().dates = true;
    // This table belongs to the firm as a whole: no id_suc in the key, the import's own idm
    // instead of the row's, and an empty branch in the request. No columns are listed because the
    // row is copied whole.
    l.append({QStringLiteral("get_categories_depenses"),
              QStringLiteral("categories_depenses"),
              {QStringLiteral("iu"), QStringLiteral("idm")},
              true,
              true,
              false,
              true,
              {}});
    remplacer("get_fournisseurs", "fournisseurs", envoyes("nom tel email adresse status etat"));
    remplacer(
        "get_journaliers", "journaliers",
        envoyes("client facture montant etat id_enligne status date_operation devise") +
            QList<ColImport>{{QStringLiteral("mode_paiement"), FormeImport::Defaut, QStringLiteral("Cash")}});
    l.last().dates = true;
    remplacer(
        "get_proformas", "proforma",
        envoyes(
            "produit id_produit qte pa pv mois annee id_categorie facture client date_operation remise tva "
            "user status tot_pa tot_pv mode_paiement tel_client operation id_user barcode etat nature") +
            QList<ColImport>{{QStringLiteral("id_enligne"), FormeImport::Constante, 1}});
    // qte goes through the Nombre form, so a missing or unreadable quantity is stored as 0 and not
    // as NULL or text.
    remplacer(
        "get_bons_commandes", "bons_commandes",
        envoyes(
            "produit id_produit operation user date_operation pa pv provenance destination barcode status "
            "id_user etat num fournisseur") +
            envoyes("qte", FormeImport::Nombre));
    remplacer(
        "get_approvisionner_caisse", "approvisionner_caisse",
        envoyes("date_operation montant caisse devise nom_caissier provenance nom_provenance libelle client "
                "status mode_paiement"));
    remplacer("get_solde_caisse", "solde_caisse",
              envoyes("date_operation montant caisse devise status mode_paiement"));
    remplacer(
        "get_biens", "biens",
        envoyes("nom categorie frequence composition prix tva valeur client date_debut date_fin heure_debut "
                "heure_fin status"));
    // A row already received is never refreshed by a later import; the same holds for the rents
    // below.
    l.last().mode = ModeImport::InsererSeulement;
    remplacer(
        "get_paiements_loyer", "paiementloyer",
        envoyes("client frequence facture user id_user mois annee prix tva paye solde date_operation idbien "
                "status"));
    l.last().mode = ModeImport::InsererSeulement;
    remplacer("get_tables", "tbl", envoyes("nom_tbl serveur status etat"));
    // Rows of the server are written as sent ("ok"): a second import refreshes them, the push
    // never sends them back, and only local edits ("no") are kept from being replaced.
    auto recus = [&](const char* action, const char* table, QList<ColImport> cols, QStringList cle = kCleIu) {
      // Some lists, such as the doctors', name etat themselves. It is taken out so that the
      // constant "ok" is the column's single source and the server's own state is not stored.
      cols.removeIf([](const ColImport& c) { return c.nom == QLatin1String("etat"); });
      cols.append({QStringLiteral("etat"), FormeImport::Constante, QStringLiteral("ok")});
      remplacer(action, table, cols, cle);
    };
    // School block.
    recus("get_annees_scolaires", "anneescolaire", envoyes("nom code status"));
    recus("get_sections", "sections", envoyes("nom code status"));
    recus("get_options_ecole", "optionsEcole", envoyes("nom code section status"));
    recus("get_classes", "classes", envoyes("nom code optiona status"));
    recus("get_frais_autres", "fraisAutres",
          envoyes("nom code montant status") +
              envoyes("devise portee_classes public_cible", FormeImport::OuVide));
    // Keyed by code: iu is an ordinary column here, listed among the values, as it is for the
    // hospital admissions.
    recus(
        "get_apprenants", "apprenants",
        envoyes(
            "nom postnom prenom sexe lieu_naissance date_naissance classe section optiona nom_pere nom_mere "
            "tel_mere tel_pere tutaire tel_tutaire adresse photo email iu date_entree annee_entree "
            "ecole_provenance tot_frais paye status"),
        kCleCode);
    // An enrolment is identified by the pupil's number and the school year together, so the same
    // pupil has one row per year in a branch. An empty matricule or year makes ligneFixe skip the
    // row.
    l.append({QStringLiteral("get_inscriptions_ecole"),
              QStringLiteral("inscriptions_ecole"),
              {QStringLiteral("matricule"), QStringLiteral("annee_scolaire"), QStringLiteral("idm"),
               QStringLiteral("id_suc")},
              false,
              false,
              false,
              true,
              {}});
    // Medical block.
    recus(
        "get_medecins", "medecins",
        envoyes(
            "nom prenom tel genre email specialisation codehoraire etat status id_enligne salaire adresse"));
    recus("get_personnels_hopital", "personnelsHopital",
          envoyes("nom prenom tel genre email fonction codehoraire etat status id_enligne salaire adresse"));
    recus("get_chambres_hopital", "chambresHopital",
          envoyes("description type code nombre_max etat tarif status"));
    recus("get_admissions_hopital", "admissionHopital",
          envoyes("description type codechambre codepatient nompatient date_debut date_sortie nombrejour iu "
                  "iu_hospital status"),
          kCleCode);
    recus("get_patients", "patients",
          envoyes(
              "nom prenom date_naissance genre adresse telephone email groupe_sanguin historique "
              "total_facture total_paye total_paye_hospit total_hospit code_chambre code_lit nbre_jours type "
              "date_debut date_sortie tutaire tel_tutaire derniere_consultation iu_hospital status"));
    recus("get_consultations", "consultations",
          envoyes(
              "nom prenom id_patient id_medecin medecin date_consultation motif_consultation antecedents "
              "symptomes examens_cliniques examens_physique diagnostic traitement examens_complementaires "
              "type_consultation cout_consultation montant_paye statut_paiement mode_paiement heure_prochain "
              "observations catego telephone user iduser prochaine_consultation status"));
    recus("get_factures_patient", "facturepatient",
          envoyes("patient idpatient medecin date_operation designation prix paye status etat"));
    recus("get_soins", "soins",
          envoyes("description idpatient idmedecin patient medecin date_admi heures codechambre codelit cout "
                  "paye prix_unitaire sous_total quantite duree date_debut date_fin frequence dosage "
                  "forme_pharmac etat type status"));
    recus(
        "get_litiges_hopital", "litigeHopital",
        envoyes("date_debut date_sortie iu_hospital montant paye patient telephone idpatient nbrejours user "
                "status id_user etat"));
    return l;
  }();
  return r;
}

// Matches the action exactly and gives null for one that has no descriptor; the caller has to test
// it.
const RecepteurFixe* recepteurFixe(const QString& action) {
  for (const RecepteurFixe& r : recepteursFixes())
    if (r.action == action) return &r;
  return nullptr;
}

// The two key columns allowed to be empty. An empty value in any other key column makes the row
// unusable, since it would match unrelated rows.
bool estPartieSuccursale(const QString& c) {
  return c == QLatin1String("idm") || c == QLatin1String("id_suc");
}

// Builds the row's key and values; false when the row is skipped for an empty key.
bool ligneFixe(const RecepteurFixe& d, const QJsonObject& row, const QString& idm, QString& where,
               QVariantList& args, Row& valeurs) {
  QStringList conds;
  for (const QString& k : d.cle) {
    // For a key (iu, idm, id_suc) with values A1, 7 and 2, this builds "iu = ? AND idm = ? AND
    // id_suc = ?" with the arguments A1, 7, 2. The conditions and args grow together and must stay
    // in the same order.
    const QString t = k == QLatin1String("idm") && d.idmImport ? idm : serveur::texte(row.value(k));
    if (!estPartieSuccursale(k) && t.isEmpty()) return false;
    conds << k + QStringLiteral(" = ?");
    args << t;
  }
  where = conds.join(QStringLiteral(" AND "));
  if (d.copieTout) {
    // Fields with no local column are taken in here as well; they are left for the filter applied
    // at writing time.
    for (auto it = row.begin(); it != row.end(); ++it) valeurs.insert(it.key(), ouVide(*it));
    // Set after the copy so that it replaces any etat sent by the server.
    valeurs.insert(QStringLiteral("etat"), QStringLiteral("ok"));
  } else {
    for (const ColImport& c : d.colonnes) valeurs.insert(c.nom, valeurImport(c, row));
  }
  // The key is written last, with exactly the text used in the search. Otherwise a copied field
  // could store it in another type, or with the row's firm instead of the import's, and the next
  // import would not find the row again.
  for (qsizetype i = 0; i < d.cle.size(); ++i) valeurs.insert(d.cle[i], args[i]);
  // The server's id numbers the server's rows; stored here it would clash with the local one.
  valeurs.remove(QStringLiteral("id"));
  return true;
}

// The name of the column holding the send state: the one registered for the table if it really
// exists, else etat, else an empty string for a table without any.
QString etatDeTable(const QSet<QString>& cols, const QString& table) {
  const std::optional<QString> c = registreSync::etatColDe(table);
  if (c && cols.contains(*c)) return *c;
  return cols.contains(QStringLiteral("etat")) ? QStringLiteral("etat") : QString();
}

QSet<QString> ensembleImport(const char* noms) {
  const QStringList l = QString::fromLatin1(noms).split(QLatin1Char(' '));
  return QSet<QString>(l.cbegin(), l.cend());
}

using Moteur = std::shared_ptr<DashboardImportService>;
using Arret = std::shared_ptr<std::atomic<bool>>;

// Called before each row by the write bodies, so a stop request ends the work between two rows, by
// exception, and never in the middle of one.
void arreterSi(const std::shared_ptr<std::atomic<bool>>& arret) {
  if (arret->load()) throw EtapeArretee();
}

// Writes one batch of a fixed table. The rows go through lignesSaines with the first key column,
// then ligneFixe gives each its condition and values, and the mode decides between an insert of
// unknown rows and _upsert.
void ecrireFixe(const Moteur& self, const RecepteurFixe& desc, const QJsonArray& recues, const QString& idm,
                const Arret& arret, Executor& e) {
  const QJsonArray rows = DashboardImportService::lignesSaines(e, desc.table, recues, desc.cle.first());
  for (const QJsonValue& v : rows) {
    arreterSi(arret);
    QString where;
    QVariantList args;
    Row valeurs;
    if (!ligneFixe(desc, v.toObject(), idm, where, args, valeurs)) continue;
    if (desc.mode == ModeImport::InsererSeulement) {
      // With InsererSeulement the presence of the key is enough to pass over the row; its state is
      // not looked at.
      if (!e.rawQuery(QStringLiteral("SELECT 1 FROM ") + desc.table + QStringLiteral(" WHERE ") + where +
                          QStringLiteral(" LIMIT 1"),
                      args)
               .isEmpty())
        continue;
      e.insert(desc.table, self->_filtrerColonnes(e, desc.table, valeurs), Conflit::Replace);
    } else {
      self->_upsert(e, desc.table, where, args, valeurs);
    }
  }
}

}  // namespace

// ---- write bodies (run on the import's worker, inside one transaction) -------------------------

namespace {

// Writes the products of one branch, then rebuilds the stock baseline from them. The firm and
// branch are those of the import, not those written in the rows.
void ecrireProduits(const Moteur& self, const QJsonArray& recues, const QString& idm, const QString& idSuc,
                    const Arret& arret, Executor& e) {
  static const QStringList nombres =
      QStringLiteral(
          "pa pv qte prix_gros remise point point_acheteur point_parrain1 point_parrain2 qte_par_gros "
          "stoc_risque")
          .split(QLatin1Char(' '));
  const QString table = QStringLiteral("produits");
  const QJsonArray rows = DashboardImportService::lignesSaines(e, table, recues, QStringLiteral("barcode"));
  for (const QJsonValue& v : rows) {
    arreterSi(arret);
    const QJsonObject brut = v.toObject();
    // Tested on the raw row, before the numbers are normalised and the code is brought to its
    // usual form.
    if (serveur::texte(brut.value(QLatin1String("barcode"))).isEmpty()) continue;
    const QJsonObject row = DashboardImportService::_normalize(brut, nombres);
    auto n = [&](const char* c) { return row.value(QLatin1String(c)).toDouble(0.0); };
    const QString bc = StockService::bcStr(pull::valeurSql(row.value(QLatin1String("barcode"))));
    const double qte = n("qte");
    // The local product is looked for by pull::produitRecu, with the received barcode as a
    // candidate; an empty result means the product is new here.
    const std::optional<pull::ProduitLocal> local = pull::produitRecu(e, idm, idSuc, row, {bc});
    if (local && local->etat == QLatin1String("no")) {
      // The local edit is still to be sent, so its names and prices are kept and the quantity
      // alone is taken. The totals follow the local prices: with pa = 100 and a received quantity
      // of 5, tot_pa becomes 500 even if the server has another price.
      e.rawUpdate(
          QStringLiteral("UPDATE produits SET qte = ?, tot_pa = pa * ?, tot_pv = pv * ? WHERE id = ?"),
          {qte, qte, qte, local->id});
      continue;
    }
    // A non-empty answer means the product cannot be written under the received barcode, and the
    // row is passed over as a whole.
    if (local && !pull::suivreCodeBarres(e, idm, idSuc, *local, bc).isEmpty()) continue;
    const QJsonValue status = row.value(QLatin1String("status"));
    // Both totals are computed from the received price and quantity, so they agree with them
    // whatever totals the server sent.
    Row p{{QStringLiteral("barcode"), bc},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("etat"), QStringLiteral("ok")},
          {QStringLiteral("qte"), qte},
          {QStringLiteral("tot_pa"), n("pa") * qte},
          {QStringLiteral("tot_pv"), n("pv") * qte},
          {QStringLiteral("status"), estManquant(status) ? QVariant(0) : pull::valeurSql(status)}};
    // The server's key: one of this device's own would reach the server as a second product.
    if (cleLigne::reelle(row.value(QLatin1String("iu")).toVariant()))
      p.insert(QStringLiteral("iu"), serveur::texte(row.value(QLatin1String("iu"))));
    // n() gives 0 for a missing number, so these columns are not left NULL, which would spread
    // through the sums made on them.
    for (const char* c : {"pa", "pv", "prix_gros", "remise", "stoc_risque", "point", "point_acheteur",
                          "point_parrain1", "point_parrain2", "qte_par_gros"})
      p.insert(QLatin1String(c), n(c));
    for (const char* c : {"id_categorie", "produit", "tva", "nature", "emplacement", "dateexp", "devise",
                          "fournisseur", "unite_base", "unite_gros"})
      p.insert(QLatin1String(c), ouVide(row.value(QLatin1String(c))));
    // A known product keeps its local id: the movements and sale lines written here name it by that id.
    if (!local) {
      e.insert(table, self->_filtrerColonnes(e, table, p), Conflit::Replace);
      continue;
    }
    const QVariant id = local->id;
    // Other rows of the branch holding the same barcode go first, which leaves the kept id as the
    // one product with that code when the update below writes it.
    e.supprimerLignes(table, QStringLiteral("barcode = ? AND idm = ? AND id_suc = ? AND id <> ?"),
                      {bc, idm, idSuc, id});
    e.update(table, self->_filtrerColonnes(e, table, p), QStringLiteral("id = ?"), {id});
  }
  // Done once after the loop, and also for an empty list, because the baseline depends on the
  // quantities of the branch as a whole.
  StockService::reconstruireBaselineApresImport(e, idSuc, idm);
}

// Joins the four parts into one key for a QSet. The control character keeps them apart: without
// it, iu "1" with idm "23" and iu "12" with idm "3" would both begin with "123".
QString cleImport(const QString& iu, const QString& idm, const QString& idSuc, const QString& bc) {
  return iu + QChar(0x1f) + idm + QChar(0x1f) + idSuc + QChar(0x1f) + bc;
}

// The (iu, idm, id_suc, barcode) of the table's rows that share an iu with the page.
QSet<QString> clesConnuesImport(Executor& e, const QString& table, const QJsonArray& rows) {
  QStringList ius;
  QSet<QString> vus;
  for (const QJsonValue& v : rows) {
    const QString iu = serveur::texte(v.toObject().value(QLatin1String("iu")));
    // An iu met twice in the page is asked for once, and the order of the page is kept in the
    // list.
    if (!iu.isEmpty() && !vus.contains(iu)) {
      vus.insert(iu);
      ius << iu;
    }
  }
  QSet<QString> connues;
  constexpr qsizetype kGroupe = 500;
  // 1,200 different iu give three queries, of 500, 500 and 200 values. The grouping keeps the
  // number of bound parameters in a statement within a fixed limit.
  for (qsizetype i = 0; i < ius.size(); i += kGroupe) {
    const qsizetype n = std::min(kGroupe, ius.size() - i);
    QVariantList args;
    args.reserve(n);
    for (qsizetype k = 0; k < n; ++k) args << ius.at(i + k);
    // The search is by iu alone, so it may return rows of another firm, branch or barcode. They do
    // no harm: the full four-part key is what the caller compares.
    const LignesBrutes l =
        e.rawQueryListes(QStringLiteral("SELECT iu, idm, id_suc, COALESCE(barcode,'') FROM ") + table +
                             QStringLiteral(" WHERE iu IN (") +
                             QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                         args);
    for (const QVariantList& r : l.lignes)
      if (!r[1].isNull() && !r[2].isNull())  // as "idm = ?" in SQL, which a NULL never meets
        connues.insert(cleImport(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()));
  }
  return connues;
}

// A known movement or sale line takes only the server's status (unless it is still to send); new
// ones are written in groups.
void ecrireJournalImport(const QString& table, bool ventes, const QJsonArray& recues, const Arret& arret,
                         Executor& e) {
  // Declares the reception as the owner of the writes until the function returns; it has to stay
  // alive through the last flush and the attachment at the end.
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  const QJsonArray rows = DashboardImportService::lignesSaines(e, table, recues, QStringLiteral("iu"));
  static const QStringList colsEntrees =
      QString::fromLatin1(
          "pa pv id_produit produit qte status provenance destination num "
          "date_operation user idm id_suc operation id_user barcode id_enligne iu "
          "qte_gros qte_detail qte_par_gros type_entree numero_facture fournisseur "
          "date_expiration numero_lot etat")
          .split(QLatin1Char(' '));
  static const QStringList colsVentes =
      QString::fromLatin1(
          "pa pv qte tot_pa tot_pv id_categorie produit id_produit mois annee facture client date_operation "
          "remise "
          "tva user status idm id_suc mode_paiement tel_client operation id_user barcode iu tableid serveur "
          "print_rired id_enligne devise nature unite_vente qte_vente qte_par_gros date_expiration "
          "numero_lot "
          "vendre_sans_stock journee heure etat categorie_rired pv_gros delete_user delete_time "
          "cle_evenement exces_confirme")
          .split(QLatin1Char(' '));
  // These sets choose how a column is filled in the loop below. pa and pv are in the sales set
  // alone, so a movement stores its prices as sent.
  static const QSet<QString> nombresVentes = ensembleImport("pa pv qte qte_vente qte_par_gros");
  static const QSet<QString> nombresEntrees = ensembleImport("qte qte_gros qte_detail qte_par_gros");
  static const QSet<QString> ouVideVentes =
      ensembleImport("unite_vente date_expiration numero_lot vendre_sans_stock journee heure");
  // Who deleted a line and when: "no" until it is deleted.
  static const QSet<QString> ouNonVentes = ensembleImport("delete_user delete_time");
  static const QSet<QString> ouVideEntrees =
      ensembleImport("type_entree numero_facture fournisseur date_expiration numero_lot");
  // The wanted columns are cut down to those the local table has, so a table lacking some of them
  // can still be written. cols then fixes the order of the values for each inserted row.
  const QSet<QString> existantes = pull::colonnesLocales(e, table);
  QStringList cols;
  for (const QString& c : ventes ? colsVentes : colsEntrees)
    if (existantes.contains(c)) cols << c;
  InsertionGroupee insertion(e, table, cols, Conflit::Replace);
  // The keys the table holds, read for the whole page a few hundred at a time, then those this
  // page writes: a line met again is known without a look-up of its own.
  QSet<QString> connues = clesConnuesImport(e, table, rows);
  // The received movements' barcodes, by firm and branch: pointed at this device's products at the end.
  QHash<QPair<QString, QString>, QStringList> recus;
  const QString cle = QStringLiteral(" WHERE iu = ? AND idm = ? AND id_suc = ? AND COALESCE(barcode,'') = ?");
  // The first placeholder is the status, followed by the four key values in the order of args. The
  // last condition protects a line still to send: the statement then changes nothing and its 'no'
  // remains.
  const QString maj = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET status = ?, etat = 'ok'") +
                      cle + QStringLiteral(" AND COALESCE(etat,'') <> 'no'");
  const QSet<QString>& nombres = ventes ? nombresVentes : nombresEntrees;
  const QSet<QString>& vides = ventes ? ouVideVentes : ouVideEntrees;
  QVariantList valeurs;
  valeurs.reserve(cols.size());
  // A sale line sent without its day is stamped here rather than by the insert trigger, which
  // would write every new line a second time.
  const qsizetype iJournee = cols.indexOf(QStringLiteral("journee"));
  const qsizetype iHeure = cols.indexOf(QStringLiteral("heure"));
  const qsizetype iMois = cols.indexOf(QStringLiteral("mois"));
  const qsizetype iAnnee = cols.indexOf(QStringLiteral("annee"));
  const qsizetype iDate = cols.indexOf(QStringLiteral("date_operation"));
  // indexOf gives -1 for an absent column, so the smallest index is at least 0 exactly when the
  // five columns exist. Without one of them, or for movements, no line is stamped and the indexes
  // are not used.
  const std::optional<JourneeCommerciale::Estampille> estampille =
      ventes && std::min({iJournee, iHeure, iMois, iAnnee, iDate}) >= 0
          ? JourneeCommerciale::estampille(e, table)
          : std::nullopt;
  for (const QJsonValue& v : rows) {
    arreterSi(arret);
    const QJsonObject row = v.toObject();
    // Lines recognised by panierDuPoste are left out, so they are neither inserted nor updated by
    // an import.
    if (ventes && pull::panierDuPoste(row)) continue;
    // Initial stock reports from the server are not taken in as movements.
    if (!ventes && serveur::texte(row.value(QLatin1String("operation"))) == StockService::kReportInitial)
      continue;
    const QString iu = serveur::texte(row.value(QLatin1String("iu")));
    // An empty iu would match every other line without one.
    if (iu.isEmpty()) continue;
    const QString idm = serveur::texte(row.value(QLatin1String("idm")));
    const QString idSuc = serveur::texte(row.value(QLatin1String("id_suc")));
    const QString bc = StockService::bcStr(pull::valeurSql(row.value(QLatin1String("barcode"))));
    const QVariantList args{iu, idm, idSuc, bc};
    const QString cleLigne = cleImport(iu, idm, idSuc, bc);
    if (connues.contains(cleLigne)) {
      // The known line may be one this same page added and that still waits in the group. It has
      // to be in the table before the update, which would otherwise match nothing and lose the
      // newer status.
      insertion.vider();
      e.rawUpdate(maj, QVariantList{pull::valeurSql(row.value(QLatin1String("status")))} + args);
      continue;
    }
    // Read apart from the column loop because the totals need them. A price of 2.5 and a quantity
    // of 4 give a total of 10, whatever total was sent.
    const double pa = lecteurNombre::valeur(row.value(QLatin1String("pa"))).value_or(0.0);
    const double pv = lecteurNombre::valeur(row.value(QLatin1String("pv"))).value_or(0.0);
    const double qte = lecteurNombre::valeur(row.value(QLatin1String("qte"))).value_or(0.0);
    valeurs.clear();
    // One value per column, in the order of cols, as the grouped insert expects. The columns with
    // a rule of their own are tested before the sets, and what matches nothing is stored as sent.
    for (const QString& c : cols) {
      if (c == QLatin1String("idm")) {
        valeurs << idm;
      } else if (c == QLatin1String("id_suc")) {
        valeurs << idSuc;
      } else if (c == QLatin1String("iu")) {
        valeurs << iu;
      } else if (c == QLatin1String("barcode")) {
        valeurs << bc;
      } else if (c == QLatin1String("etat")) {
        valeurs << QStringLiteral("ok");
      } else if (c == QLatin1String("tot_pa")) {
        valeurs << pa * qte;
      } else if (c == QLatin1String("tot_pv")) {
        valeurs << pv * qte;
      } else if (c == QLatin1String("id_produit")) {
        valeurs << pull::idProduitRecu(row.value(QLatin1String("id_produit")));
      } else if (c == QLatin1String("id_enligne")) {
        // The server's own id is kept under id_enligne, cut to a whole number, and is 0 when it
        // cannot be read.
        valeurs << lecteurNombre::entierTronque(row.value(QLatin1String("id"))).value_or(0);
      } else if (c == QLatin1String("num")) {
        valeurs << serveur::texte(row.value(QLatin1String("num")));
      } else if (nombres.contains(c)) {
        valeurs << lecteurNombre::valeur(row.value(c)).value_or(0.0);
      } else if (vides.contains(c)) {
        valeurs << ouVide(row.value(c));
      } else if (ventes && ouNonVentes.contains(c)) {
        const QVariant v = ouVide(row.value(c));
        // Both a missing and an empty value become "no"; a line that was deleted on the server
        // keeps the name and time it was sent with.
        valeurs << (v.toString().isEmpty() ? QVariant(QStringLiteral("no")) : v);
      } else {
        valeurs << pull::valeurSql(row.value(c));
      }
    }
    // Stamped only when the line came without its day and has a date in text form to derive it
    // from. The four values are rewritten in place, before the row joins the group.
    if (estampille && valeurs[iJournee].toString().isEmpty() &&
        valeurs[iDate].typeId() == QMetaType::QString && !valeurs[iDate].toString().isEmpty())
      estampille->estamper(valeurs[iDate].toString(), valeurs[iJournee], valeurs[iHeure], valeurs[iMois],
                           valeurs[iAnnee]);
    insertion.ajouter(valeurs);
    // Noted as soon as it is queued: if the same line comes twice in a page, the second one takes
    // the update path above and is not inserted again.
    connues.insert(cleLigne);
    if (!ventes && !bc.isEmpty()) recus[{idm, idSuc}] << bc;
  }
  // The last group must reach the table before the attachment, which works on the movements' rows.
  insertion.vider();
  for (auto it = recus.begin(); it != recus.end(); ++it) {
    // One barcode may come with many movements; it is handled once per firm and branch.
    it->removeDuplicates();
    pull::rattacherMouvements(e, it.key().first, it.key().second, *it);
  }
}

// Insert, or update the first row found unless it is still to send.
void poserImport(DashboardImportService& m, Executor& e, const QString& table, const QString& where,
                 const QVariantList& args, const Row& valeurs) {
  // The search and the write are separate statements, so this relies on running within the
  // import's transaction. A row in state "no" is left wholly as it is, including columns the user
  // did not touch.
  const Rows l = e.rawQuery(QStringLiteral("SELECT id, etat FROM ") + table + QStringLiteral(" WHERE ") +
                                where + QStringLiteral(" LIMIT 1"),
                            args);
  const Row filtre = m._filtrerColonnes(e, table, valeurs);
  if (l.isEmpty()) {
    e.insert(table, filtre, Conflit::Replace);
  } else if (l.first().value(QStringLiteral("etat")).toString() != QLatin1String("no")) {
    e.update(table, filtre, QStringLiteral("id = ?"), {l.first().value(QStringLiteral("id"))});
  }
}

// Writes the headers of the stock counts, found by code within the import's firm and branch. The
// lines have their own function and request, so a header can exist without them.
void ecrireInventaires(const Moteur& self, const QJsonArray& recues, const QString& idm, const QString& idSuc,
                       const Arret& arret, Executor& e) {
  const QJsonArray rows =
      DashboardImportService::lignesSaines(e, QStringLiteral("inventaires"), recues, QStringLiteral("code"));
  for (const QJsonValue& v : rows) {
    arreterSi(arret);
    const QJsonObject row = v.toObject();
    const QString code = serveur::texte(row.value(QLatin1String("code")));
    if (code.isEmpty()) continue;
    Row val{{QStringLiteral("code"), code},
            {QStringLiteral("idm"), idm},
            {QStringLiteral("id_suc"), idSuc},
            {QStringLiteral("etat"), QStringLiteral("ok")}};
    for (const char* c :
         {"user", "date_operation", "statut", "nb_produits", "nb_ecarts", "valeur_ecart", "note"})
      val.insert(QLatin1String(c), pull::valeurSql(row.value(QLatin1String(c))));
    const QJsonValue iu = row.value(QLatin1String("iu"));
    // A count sent without an iu takes its code in its place, which gives the same value at each
    // import.
    val.insert(QStringLiteral("iu"), estManquant(iu) ? QVariant(code) : pull::valeurSql(iu));
    const QJsonValue st = row.value(QLatin1String("status"));
    // The default is the text "0", not a number; a status that was sent, even an empty one, is
    // kept.
    val.insert(QStringLiteral("status"),
               estManquant(st) ? QVariant(QStringLiteral("0")) : pull::valeurSql(st));
    poserImport(*self, e, QStringLiteral("inventaires"),
                QStringLiteral("code = ? AND idm = ? AND id_suc = ?"), {code, idm, idSuc}, val);
  }
}

void ecrireLignesInventaire(const Moteur& self, const QJsonArray& recues, const QString& idm,
                            const QString& idSuc, const Arret& arret, Executor& e) {
  const QJsonArray rows = DashboardImportService::lignesSaines(e, QStringLiteral("inventaire_lignes"), recues,
                                                               QStringLiteral("code"));
  for (const QJsonValue& v : rows) {
    arreterSi(arret);
    const QJsonObject row = v.toObject();
    const QString code = serveur::texte(row.value(QLatin1String("code")));
    const QString barcode = serveur::texte(row.value(QLatin1String("barcode")));
    // Both parts are needed to identify a line: the same product appears in many counts, and one
    // count holds many products.
    if (code.isEmpty() || barcode.isEmpty()) continue;
    Row val{{QStringLiteral("code"), code},
            {QStringLiteral("idm"), idm},
            {QStringLiteral("id_suc"), idSuc},
            {QStringLiteral("barcode"), barcode},
            {QStringLiteral("etat"), QStringLiteral("ok")}};
    for (const char* c : {"produit", "stock_theorique", "stock_compte", "pa", "date_operation"})
      val.insert(QLatin1String(c), pull::valeurSql(row.value(QLatin1String(c))));
    const QJsonValue iu = row.value(QLatin1String("iu"));
    // Without an iu, the count's code and the barcode make one: code INV7 and barcode 123 give
    // "INV7_123". It depends on the key alone, so importing again does not change it.
    val.insert(QStringLiteral("iu"),
               estManquant(iu) ? QVariant(code + QLatin1Char('_') + barcode) : pull::valeurSql(iu));
    poserImport(*self, e, QStringLiteral("inventaire_lignes"),
                QStringLiteral("idm = ? AND id_suc = ? AND code = ? AND barcode = ?"),
                {idm, idSuc, code, barcode}, val);
  }
}

// Copies whatever customer fields the local table has. Unlike the receivers with fixed lists, it
// takes a new server field as soon as a column of that name exists.
void ecrireClients(const Moteur& self, const QJsonArray& recues, const Arret& arret, Executor& e) {
  const proprietaires::Portee reception(proprietaires::Proprietaire::reception);
  const QString table = QStringLiteral("clients");
  const QJsonArray rows = DashboardImportService::lignesSaines(e, table, recues, QStringLiteral("iu"));
  for (const QJsonValue& v : rows) {
    arreterSi(arret);
    const QJsonObject row = v.toObject();
    const QString iu = serveur::texte(row.value(QLatin1String("iu")));
    if (iu.isEmpty()) continue;
    Row val;
    // Missing values become "" and not NULL.
    for (auto it = row.begin(); it != row.end(); ++it) val.insert(it.key(), ouVide(*it));
    // The branch is not part of a customer's key.
    const Row filtre = self->_filtrerColonnes(e, table, val);
    // As a result, a customer received through another branch updates the row already there
    // instead of adding a second one.
    const Rows l = e.rawQuery(QStringLiteral("SELECT id, etat FROM clients WHERE iu = ? AND idm = ? LIMIT 1"),
                              {iu, serveur::texte(row.value(QLatin1String("idm")))});
    if (l.isEmpty()) {
      e.insert(table, filtre, Conflit::Replace);
    } else if (l.first().value(QStringLiteral("etat")).toString() != QLatin1String("no")) {
      e.update(table, filtre, QStringLiteral("id = ?"), {l.first().value(QStringLiteral("id"))});
    }
  }
}

// Categories are found by name within the firm written in the row; the import's idm serves in the
// final pass alone. Two branches of a firm that use the same name therefore share one category.
void ecrireCategories(const Moteur& self, const QJsonArray& recues, const QString& idm, const Arret& arret,
                      Executor& e) {
  const QString table = QStringLiteral("categories");
  const QJsonArray rows = DashboardImportService::lignesSaines(e, table, recues, QStringLiteral("categorie"));
  for (const QJsonValue& v : rows) {
    arreterSi(arret);
    const QJsonObject row = v.toObject();
    const QString nom = serveur::texte(row.value(QLatin1String("categorie")));
    if (nom.isEmpty()) continue;
    const QString idmLigne = serveur::texte(row.value(QLatin1String("idm")));
    QString status = serveur::texte(row.value(QLatin1String("status")));
    // An empty status would be caught by the pass at the end and marked to send, so "0" is put in
    // at once.
    if (status.isEmpty()) status = QStringLiteral("0");
    const QString idEnLigne = serveur::texte(row.value(QLatin1String("id")));
    const Rows l =
        e.rawQuery(QStringLiteral("SELECT id, etat FROM categories WHERE categorie = ? AND idm = ? LIMIT 1"),
                   {nom, idmLigne});
    if (!l.isEmpty()) {
      // A local edit still to send wins, and even the server's id is not taken for it.
      if (l.first().value(QStringLiteral("etat")).toString() == QLatin1String("no")) continue;
      // Marked to send, as any edit of a category.
      e.update(table,
               self->_filtrerColonnes(e, table,
                                      {{QStringLiteral("id_enligne"), idEnLigne},
                                       {QStringLiteral("status"), status},
                                       {QStringLiteral("etat"), QStringLiteral("no")}}),
               QStringLiteral("id = ?"), {l.first().value(QStringLiteral("id"))});
      continue;
    }
    // A new category is "ok" because it is exactly what the server holds, unlike a known one
    // updated above.
    e.insert(table,
             self->_filtrerColonnes(e, table,
                                    {{QStringLiteral("categorie"), nom},
                                     {QStringLiteral("id_enligne"), idEnLigne},
                                     {QStringLiteral("idm"), idmLigne},
                                     {QStringLiteral("status"), status},
                                     {QStringLiteral("iu"), serveur::texte(row.value(QLatin1String("iu")))},
                                     {QStringLiteral("etat"), QStringLiteral("ok")}}),
             Conflit::Replace);
  }
  try {
    // Covers the firm's older rows as well as those just received. Rows already in state 'no' are
    // left alone, including those that have no status.
    e.rawUpdate(QStringLiteral("UPDATE categories SET status = '0', etat = 'no' WHERE idm = ? AND "
                               "(status IS NULL OR status = '') AND COALESCE(etat, '') <> 'no'"),
                {idm});
  } catch (const std::exception&) {
    // A missing status is cosmetic: the rows above stay.
  }
}

void ecrireServeurs(const Moteur& self, const QJsonArray& recues, const Arret& arret, Executor& e) {
  const QString table = QStringLiteral("serveurs");
  const QJsonArray rows = DashboardImportService::lignesSaines(e, table, recues, QStringLiteral("nom"));
  // Looked up once for the batch. An empty name means the table has no state column, and the two
  // tests on it below then let the update through without a mark.
  const QString etat = etatDeTable(self->colonnes(e, table), table);
  for (const QJsonValue& v : rows) {
    arreterSi(arret);
    const QJsonObject row = v.toObject();
    const QString nom = serveur::texte(row.value(QLatin1String("nom")));
    if (nom.isEmpty()) continue;
    const QVariantList args{nom, serveur::texte(row.value(QLatin1String("idm"))),
                            serveur::texte(row.value(QLatin1String("id_suc")))};
    // The whole row is read because the name of the state column is known only at run time.
    const Rows l = e.rawQuery(
        QStringLiteral("SELECT * FROM serveurs WHERE nom = ? AND idm = ? AND id_suc = ? LIMIT 1"), args);
    const QVariant status = pull::valeurSql(row.value(QLatin1String("status")));
    if (!l.isEmpty()) {
      if (!etat.isEmpty() && l.first().value(etat).toString() == QLatin1String("no")) continue;
      // For a known waiter nothing but the status changes, and the row is marked to send when the
      // table can record it.
      Row maj{{QStringLiteral("status"), status}};
      if (!etat.isEmpty()) maj.insert(etat, QStringLiteral("no"));
      e.update(table, maj, QStringLiteral("id = ?"), {l.first().value(QStringLiteral("id"))});
      continue;
    }
    // No state is written for a new waiter; the column, if there is one, takes the table's
    // default.
    e.insert(table,
             self->_filtrerColonnes(e, table,
                                    {{QStringLiteral("nom"), nom},
                                     {QStringLiteral("idm"), args[1]},
                                     {QStringLiteral("id_suc"), args[2]},
                                     {QStringLiteral("status"), status}}),
             Conflit::Replace);
  }
}

void ecrireSuccursales(const Moteur& self, const QJsonArray& recues, const QString& idm, const Arret& arret,
                       Executor& e) {
  const QJsonArray rows =
      DashboardImportService::lignesSaines(e, QStringLiteral("succursal"), recues, QStringLiteral("id_suc"));
  for (const QJsonValue& v : rows) {
    arreterSi(arret);
    const QJsonObject row = v.toObject();
    const QJsonValue idv = row.value(QLatin1String("id_suc"));
    // id stands in when id_suc is absent or null. An id_suc sent as an empty string is not
    // replaced, and the row is then skipped.
    const QString idSuc = serveur::texte(estManquant(idv) ? row.value(QLatin1String("id")) : idv);
    if (idSuc.isEmpty()) continue;
    // The firm is always the import's, in the search as in the values, whatever idm the row
    // carries.
    self->_upsert(e, QStringLiteral("succursal"), QStringLiteral("id_suc = ? AND idm = ?"), {idSuc, idm},
                  {{QStringLiteral("nom_succursal"), ouVide(row.value(QLatin1String("nom_succursal")))},
                   {QStringLiteral("secteur"), ouVide(row.value(QLatin1String("secteur")))},
                   {QStringLiteral("idm"), idm},
                   {QStringLiteral("id_suc"), idSuc}});
  }
}

void recalerStockImport(const QString& idm, const QString& idSuc, Executor& e) {
  // The stored quantity already holds the unsent movements and sales (the products step rebuilt
  // from the server's): take them out first, so that the rebuild counts them once.
  const QString nonEnvoyes =
      QStringLiteral(
          "(SELECT COALESCE(SUM(%1), 0) FROM entre_sorties e WHERE e.idm = produits.idm AND e.id_suc = "
          "produits.id_suc AND e.barcode = produits.barcode AND CAST(e.status AS TEXT) = '0' AND "
          "COALESCE(e.etat, '') <> 'ok') - (SELECT COALESCE(SUM(v.qte), 0) FROM ventes v WHERE v.idm = "
          "produits.idm AND v.id_suc = produits.id_suc AND v.barcode = produits.barcode AND %2 AND "
          "COALESCE(v.etat, '') <> 'ok')")
          .arg(StockService::sqlSigneMouvement(QStringLiteral("e")),
               StockService::sqlLigneVenteComptee(QStringLiteral("v")));
  // With a server stock of 20, an unsent entry of 5 and an unsent sale of 3, qte holds 22. The
  // subtraction takes out 5 − 3 = 2 and gives back 20, from which the rebuild starts. Services and
  // products without a barcode are left out.
  e.rawUpdate(
      QStringLiteral("UPDATE produits SET qte = COALESCE(qte, 0) - (") + nonEnvoyes + QLatin1Char(')') +
          QStringLiteral(" WHERE idm = ? AND id_suc = ? AND nature <> 'Service' AND COALESCE(barcode, '') "
                         "<> ''"),
      {idm, idSuc});
  // Must follow the subtraction in the same write: a stop between the two would leave the
  // quantities without the unsent movements.
  StockService::reconstruireBaselineApresImport(e, idSuc, idm);
}

// Kept out of recepteursFixes because attendance is fetched by pages, so _recevoirFixe does not
// know this action. A pupil has one row per date in a branch, and the rows are copied whole.
RecepteurFixe descPresences() {
  return {QStringLiteral("get_presences_ecole"),
          QStringLiteral("presences_ecole"),
          {QStringLiteral("matricule"), QStringLiteral("date_presence"), QStringLiteral("idm"),
           QStringLiteral("id_suc")},
          false,
          false,
          true,
          true,
          {}};
}

ChampsFormulaire champsSuccursales(const QString& idm) {
  return {{QStringLiteral("action"), QStringLiteral("get")}, {QStringLiteral("idm"), idm}};
}

ChampsFormulaire champsImport(const QString& action, const QString& idm, const QString& idSuc) {
  return {
      {QStringLiteral("action"), action}, {QStringLiteral("idm"), idm}, {QStringLiteral("id_suc"), idSuc}};
}

// The firm and branch come first and the two dates last; _recevoirFixe counts on this order when
// it drops the first two fields.
ChampsFormulaire champsPeriode(const QString& idm, const QString& idSuc, const QString& debut,
                               const QString& fin) {
  return {{QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("start_date"), debut},
          {QStringLiteral("end_date"), fin}};
}

// Returns the function called for each received page. Everything is captured by value, and self
// keeps the service alive while pages are still coming, since the caller's frame may be gone by
// then.
std::function<QCoro::Task<>(QJsonArray)> pageJournal(Moteur self, QString table, bool ventes, Arret arret) {
  return [self, table, ventes, arret](QJsonArray rows) {
    return self->ecrire(std::bind_front(&ecrireJournalImport, table, ventes, rows, arret), arret);
  };
}

// The same for a fixed table. The descriptor is copied, so a local one, as for the attendance, may
// disappear once this returns.
std::function<QCoro::Task<>(QJsonArray)> pageFixe(Moteur self, RecepteurFixe desc, QString idm, Arret arret) {
  return [self, desc, idm, arret](QJsonArray rows) {
    return self->ecrire(std::bind_front(&ecrireFixe, self, desc, rows, idm, arret), arret);
  };
}
}  // namespace

// Writes one page directly on the caller's executor, with a stop flag that nobody can raise. Any
// table other than "ventes" is handled as stock movements, so the name has to be one of those two.
void DashboardImportService::ecrirePageJournal(Executor& executor, const QString& table,
                                               const QJsonArray& rows) {
  ecrireJournalImport(table, table == QLatin1String("ventes"), rows,
                      std::make_shared<std::atomic<bool>>(false), executor);
}

// ---- receivers ---------------------------------------------------------------------------------

QCoro::Task<> DashboardImportService::_recevoirProduits(QString idm, QString idSuc) {
  // The flag is taken before the first wait, so the step keeps obeying the one it started with,
  // whatever _arret holds later.
  const auto arret = _arret;
  // Marked before anything is written: if the program stops halfway, the mark remains in the
  // preferences and reprendreRecalages finishes the stock of this branch.
  marquerRecalage(idm, idSuc);
  const QJsonArray rows = co_await lignes(champsImport(QStringLiteral("get_produits"), idm, idSuc),
                                          QStringLiteral("erreur get_produits"));
  // Written even when the list is empty, so that the baseline is rebuilt. shared_from_this keeps
  // the service alive during the write and requires that a shared_ptr owns it.
  co_await ecrire(std::bind_front(&ecrireProduits, shared_from_this(), rows, idm, idSuc, arret), arret);
}

QCoro::Task<> DashboardImportService::_recevoirEntrees(QString idm, QString idSuc, QString debut,
                                                       QString fin) {
  const auto arret = _arret;
  // Movements change the stock as products do, so this step leaves the mark too; marking a branch
  // twice has no effect.
  marquerRecalage(idm, idSuc);
  co_await _importerParPages(QStringLiteral("get_entrees"), champsPeriode(idm, idSuc, debut, fin),
                             pageJournal(shared_from_this(), QStringLiteral("entre_sorties"), false, arret));
}

QCoro::Task<> DashboardImportService::_recevoirVentes(QString idm, QString idSuc, QString debut,
                                                      QString fin) {
  const auto arret = _arret;
  marquerRecalage(idm, idSuc);
  // The flag true selects the sales rules in ecrireJournalImport: their columns, the skipped
  // baskets and the day stamp.
  co_await _importerParPages(QStringLiteral("get_ventes"), champsPeriode(idm, idSuc, debut, fin),
                             pageJournal(shared_from_this(), QStringLiteral("ventes"), true, arret));
}

QCoro::Task<> DashboardImportService::_recevoirInventaires(QString idm, QString idSuc) {
  const auto arret = _arret;
  // Neither answer fails the step.
  QJsonObject r = co_await _apiPost(champsImport(QStringLiteral("get_inventaires"), idm, idSuc));
  verifierArret(arret);
  // A refused answer skips the headers, but the lines are still asked for.
  if (serveur::status(r))
    co_await ecrire(std::bind_front(&ecrireInventaires, shared_from_this(),
                                    r.value(QLatin1String("data")).toArray(), idm, idSuc, arret),
                    arret);
  r = co_await _apiPost(champsImport(QStringLiteral("get_inventaire_lignes"), idm, idSuc));
  // Checked again after the second wait, because a stop may have been asked for while the request
  // was out.
  verifierArret(arret);
  if (!serveur::status(r)) co_return;
  co_await ecrire(std::bind_front(&ecrireLignesInventaire, shared_from_this(),
                                  r.value(QLatin1String("data")).toArray(), idm, idSuc, arret),
                  arret);
}

QCoro::Task<> DashboardImportService::_recevoirClients(QString idm, QString idSuc) {
  const auto arret = _arret;
  const QJsonArray rows = co_await lignes(champsImport(QStringLiteral("get_clients"), idm, idSuc),
                                          QStringLiteral("erreur get_clients"));
  // With no customers there is nothing to write, and no transaction is opened; local customers are
  // not removed.
  if (rows.isEmpty()) co_return;
  co_await ecrire(std::bind_front(&ecrireClients, shared_from_this(), rows, arret), arret);
}

QCoro::Task<> DashboardImportService::_recevoirCategories(QString idm, QString idSuc) {
  const auto arret = _arret;
  const QJsonArray rows = co_await lignes(champsImport(QStringLiteral("get_categories"), idm, idSuc),
                                          QStringLiteral("erreur get_categories"));
  // Runs even for an empty list, since the body ends with a pass over the categories the device
  // already has.
  co_await ecrire(std::bind_front(&ecrireCategories, shared_from_this(), rows, idm, arret), arret);
}

QCoro::Task<> DashboardImportService::_recevoirServeurs(QString idm, QString idSuc) {
  const auto arret = _arret;
  const QJsonArray rows = co_await lignes(champsImport(QStringLiteral("get_serveurs"), idm, idSuc),
                                          QStringLiteral("erreur get_serveurs"));
  if (rows.isEmpty()) co_return;
  co_await ecrire(std::bind_front(&ecrireServeurs, shared_from_this(), rows, arret), arret);
}

QCoro::Task<> DashboardImportService::_recevoirSuccursales(QString idm) {
  const auto arret = _arret;
  const ReponseServeur r = co_await ApiHttp::post(QStringLiteral("/meruva/mob/api_succursal.php"),
                                                  champsSuccursales(idm), horloge::delaiMs(kDelaiRequeteMs));
  verifierArret(arret);
  // A status of 0 is let through here so that the next test can report the failure of the request
  // itself; any other code but 200 is reported as an HTTP error.
  if (r.statutHttp != 0 && r.statutHttp != 200)
    throw ErreurMeruva(QStringLiteral("HTTP ") + QString::number(r.statutHttp));
  if (!r.ok()) throw ErreurServeur(r.echec, r.texteEchec());
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(r.corps, &err);
  if (err.error != QJsonParseError::NoError) throw ErreurMeruva(err.errorString());
  // The body can be valid JSON and still be refused: it has to be an object whose status is a
  // success before data is read.
  if (!doc.isObject() || !serveur::status(doc.object()))
    throw ErreurMeruva(QStringLiteral("réponse succursales invalide"));
  const QJsonArray rows = doc.object().value(QLatin1String("data")).toArray();
  if (rows.isEmpty()) co_return;
  co_await ecrire(std::bind_front(&ecrireSuccursales, shared_from_this(), rows, idm, arret), arret);
}

QCoro::Task<> DashboardImportService::_recevoirGestionFidelite(QString idm) {
  co_await _recevoirPorteeEntreprise(idm, QStringLiteral("gestion_fidelite"));
}

// The mark goes only after the write has ended. If the write throws, the line that removes it is
// not reached and the branch is taken up again later.
QCoro::Task<> DashboardImportService::_recalerStock(QString idm, QString idSuc) {
  const auto arret = _arret;
  co_await ecrire(std::bind_front(&recalerStockImport, idm, idSuc), arret);
  PreferencesStore::instance().remove(_cleRecalage(idm, idSuc));
}

// One key per firm and branch: the prefix, then for example "7_2". It is not meant to be taken
// apart, since an identifier could itself contain "_"; the pair is read from the stored value.
QString DashboardImportService::_cleRecalage(const QString& idm, const QString& idSuc) {
  return kPrefixeRecalage + idm + QLatin1Char('_') + idSuc;
}

void DashboardImportService::marquerRecalage(const QString& idm, const QString& idSuc) {
  PreferencesStore& p = PreferencesStore::instance();
  const QString cle = _cleRecalage(idm, idSuc);
  // The value holds the firm and the branch, in the order in which reprendreRecalages reads them.
  // An existing mark is left as it is, which spares a write for each step of the same import.
  if (!p.containsKey(cle)) p.setStringList(cle, {idm, idSuc});
}

// Finishes the stock of branches whose import was cut short, found by the marks left in the
// preferences. A failure ends the loop, and the marks not yet handled remain for another call.
QCoro::Task<> DashboardImportService::reprendreRecalages() {
  PreferencesStore& p = PreferencesStore::instance();
  for (const QString& cle : p.getKeys()) {
    if (!cle.startsWith(kPrefixeRecalage)) continue;
    const QStringList branche = p.getStringList(cle).value_or(QStringList());
    // A value that is not a pair names no branch to repair, so the mark is removed instead of
    // being met again at each call.
    if (branche.size() != 2) {
      p.remove(cle);
      continue;
    }
    // Taken anew for each branch and released at the end of the turn, so a real import can come in
    // between two repairs. When it cannot be had, the remaining branches wait with their marks in
    // place.
    const std::shared_ptr<VerrouImport> verrou = VerrouImport::prendre();
    if (!verrou) co_return;
    qInfo().noquote() << QStringLiteral("Import interrompu (%1, succursale %2) : recalage du stock")
                             .arg(branche[0], branche[1]);
    // A separate service for each branch, held by this shared_ptr until its repair is done.
    const std::shared_ptr<DashboardImportService> moteur = creer();
    co_await moteur->_recalerStock(branche[0], branche[1]);
  }
}

// ---- fixed-column receivers --------------------------------------------------------------------

QCoro::Task<> DashboardImportService::_recevoirFixe(QString action, QString idm, QString idSuc, QString debut,
                                                    QString fin) {
  // This function is not a coroutine: it prepares the request and returns the task of
  // recevoirTable. An unknown action therefore throws at the call itself, before any task exists
  // to be awaited.
  const RecepteurFixe* d = recepteurFixe(action);
  if (!d) throw ErreurMeruva(QStringLiteral("erreur ") + action);
  // An empty id_suc asks the server for the whole firm, as for the expense categories.
  ChampsFormulaire champs = champsImport(action, idm, d->succursaleVide ? QString() : idSuc);
  // champsPeriode gives idm, id_suc, start_date and end_date; mid(2) keeps the two dates, since
  // the first two fields are already in the request.
  if (d->dates) champs += champsPeriode(idm, idSuc, debut, fin).mid(2);
  // The descriptor and the stop flag are copied into the page function, so nothing in the returned
  // task refers to this call's locals.
  return recevoirTable(champs, QStringLiteral("erreur ") + action,
                       pageFixe(shared_from_this(), *d, idm, _arret));
}

QCoro::Task<> DashboardImportService::_recevoirPresencesEcole(QString idm, QString idSuc, QString debut,
                                                              QString fin) {
  // Local to this call; pageFixe takes its own copy, which the returned task uses after this
  // function has ended.
  const RecepteurFixe desc = descPresences();
  return _importerParPages(desc.action, champsPeriode(idm, idSuc, debut, fin),
                           pageFixe(shared_from_this(), desc, idm, _arret));
}

// Fetches one table in a single request and hands the rows to ecrireLignes. The parameters are
// taken by value because the coroutine goes on after its caller has returned.
QCoro::Task<> DashboardImportService::recevoirTable(ChampsFormulaire champs, QString repli,
                                                    std::function<QCoro::Task<>(QJsonArray)> ecrireLignes) {
  const QJsonArray rows = co_await lignes(champs, repli);
  // An empty answer writes nothing: rows the device already has are kept and not treated as
  // deleted on the server.
  if (!rows.isEmpty()) co_await ecrireLignes(rows);
}
