#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

#include "core/proprietaires.h"
#include "core/registre_sync.h"
#include "core/serveur_client.h"
#include "deux_postes_cles.h"
#include "recus/historique_ventes_service.h"
#include "secteurs/hotel/hotel_service.h"
#include "secteurs/salle_sport/salle_donnees.h"
#include "serveur_essai/endpoint_auto_sync.h"
#include "support/semis_essai.h"

namespace {

// One online read of a sector, as its screens post it: the route, the action and the fields besides
// idm and id_suc; the values the synchronised table's rows need for that read to select them; whether
// the read is the branch's. A read of the rows under a parent names the parent's table, the rows' local
// link column and the field that names the parent's key.
struct LectureEnLigne {
  // Matched against the sector's sync registry. A table may appear once per sector, since the test
  // compares the number of tables written with the number of reads.
  const char* table;
  const char* chemin;
  const char* action;
  // The "lister" reads of transport take out id_suc and carry the branch inside their JSON `where`
  // instead, so they are still reads of one branch.
  const char* champs;  // "cle=valeur&...", "-cle" for a field of the base the read does not send
  // Values laid over the default row. An empty text leaves that row as it is, as for hotel_config.
  const char* ligne;   // "colonne=valeur&...", "{n}" the row's rank: one check-in a day per person
  // When false, the test makes no claim about the other branch's row; the other firm's row must
  // stay out in both cases.
  bool parSuccursale;
  // The parent's rows have to be written before those of the child, which rests on the order of
  // the sync registry that the test follows.
  const char* parent = nullptr;
  // Receives the parent's local integer id, while the request sends the parent's iu:
  // hotel_consommations stores id_sejour and is asked for by iu_sejour.
  const char* lien = nullptr;
  const char* champLien = nullptr;
};

constexpr const char* kSalle = "/meruva/mob/api_salle_sport_mobile.php";
constexpr const char* kHotel = "/meruva/mob/api_hotel_mobile.php";
constexpr const char* kParking = "/meruva/mob/api_parking_mobile.php";
constexpr const char* kTaxes = "/meruva/mob/api_taxes_mobile.php";
constexpr const char* kPairesChange = "/meruva/mob/api_produits_change.php";
constexpr const char* kOperationsChange = "/meruva/mob/api_operations_change.php";
constexpr const char* kDevises = "/meruva/mob/api_devises.php";
constexpr const char* kCaisseChange = "/meruva/mob/api_caisse_change.php";
constexpr const char* kTresorerie = "/meruva/mob/api_tresorerie.php";
constexpr const char* kAbonnes = "/meruva/mob/api_abonnes.php";
constexpr const char* kZones = "/meruva/mob/api_zones.php";
constexpr const char* kCooperative = "/meruva/mob/api_epargne_credit_mobile.php";
constexpr const char* kPersonnel = "/meruva/mob/api_personnel.php";
constexpr const char* kPresences = "/meruva/mob/api_presence_travailleur.php";
constexpr const char* kVentesRired = "/meruva/mob/api_ventes_rired_mobile.php";
constexpr const char* kCaisseRired = "/meruva/mob/api_caisse_rired.php";
constexpr const char* kTransport = "/meruva/mob/api_transport_mobile.php";
constexpr const char* kEcole = "/meruva/mob/api_ecole_mobile.php";
constexpr const char* kEpargneCartes = "/meruva/mob/api_epargne_carte_mobile.php";

// clang-format off
const QMap<QString, QList<LectureEnLigne>>& lectures() {
  // Built on the first call and shared after that, so the list of test cases and the test bodies
  // read the same map. Its keys are the sector names given to secteur(), and each becomes one test
  // case.
  static const QMap<QString, QList<LectureEnLigne>> l{
      {QStringLiteral("SALLE DE SPORT"), {
          {"abonnes_salle", kSalle, "get_abonnes", "", "nom=Amani", true},
          {"abonnements_salle", kSalle, "get_abonnements", "iu_abonne=AB1", "iu_abonne=AB1&montant=20&date_paiement=2024-03-15", false},
          {"presences_gym", kSalle, "get_presences", "date_debut=2024-03-01&date_fin=2024-03-31", "iu_abonne=AB{n}&date_presence=2024-03-15", true},
          {"coachs_salle", kSalle, "get_coachs", "", "nom=Bahati", true},
          {"presences_coach", kSalle, "get_presences_coach", "date_debut=2024-03-01&date_fin=2024-03-31", "iu_coach=CO{n}&date_presence=2024-03-15", true},
          {"tests_niveau_salle", kSalle, "get_tests", "iu_abonne=AB1", "iu_abonne=AB1&date_test=2024-03-15", false},
      }},
      {QStringLiteral("HOTEL"), {
          {"hotel_config", kHotel, "get_config", "", "", false},
          {"hotel_chambres", kHotel, "get_chambres", "", "numero=101", true},
          {"hotel_tarifs", kHotel, "get_tarifs", "", "libelle=Nuitée", true},
          {"hotel_reservations", kHotel, "get_reservations", "statut=reservee", "statut=reservee", true},
          {"hotel_sejours", kHotel, "get_sejours", "statut=en_cours", "statut=en_cours", true},
          {"hotel_consommations", kHotel, "get_consommations", "", "", false, "hotel_sejours", "id_sejour", "iu_sejour"},
          {"hotel_factures", kHotel, "get_factures", "", "", true},
          {"hotel_paiements", kHotel, "get_paiements", "", "", false, "hotel_factures", "id_facture", "iu_facture"},
          {"hotel_locataires", kHotel, "get_locataires", "", "nom=Chance", true},
          {"hotel_loyers", kHotel, "get_loyers", "", "", false, "hotel_locataires", "id_locataire", "iu_locataire"},
          {"hotel_garanties", kHotel, "get_garanties", "", "", false, "hotel_locataires", "id_locataire", "iu_locataire"},
      }},
      {QStringLiteral("PARKING"), {
          {"parking_tarifs", kParking, "get_tarifs", "", "libelle=Heure", true},
          {"parking_places", kParking, "get_places", "", "code_place=P1", true},
          {"parking_abonnes", kParking, "get_abonnes", "", "nom=Dorcas", true},
          {"parking_tickets", kParking, "get_tickets", "etat=en_cours", "etat=en_cours", true},
          {"parking_encaissements", kParking, "get_encaissements", "startDate=2024-03-01&endDate=2024-03-31", "date_operation=2024-03-15", true},
          {"depenses", kParking, "get_depenses", "startDate=2024-03-01&endDate=2024-03-31", "date_operation=2024-03-15", true},
      }},
      {QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"), {
          {"services_taxes", kTaxes, "list_services", "-id_suc", "nom_service=Marché", false},
          {"libelles_taxes", kTaxes, "list_libelles", "", "libelle=Place", true},
          {"contribuables", kTaxes, "list_contribuables", "", "nom_contribuable=Esther", true},
          {"operations_paiement_taxes", kTaxes, "list_operations", "date_from=2024-03-01&date_to=2024-03-31", "date_operation=2024-03-15", true},
      }},
      {QStringLiteral("CHANGE ET MOBILE MONEY"), {
          {"produits_change", kPairesChange, "list", "", "provenance=USD&restituer=FC", true},
          {"operations_changes", kOperationsChange, "list", "date_debut=2024-03-01&date_fin=2024-03-31", "date_operation=2024-03-15 10:00:00", true},
          {"devises", kDevises, "list", "-id_suc", "devise=USD", false},
          {"caisse_change", kCaisseChange, "get_history", "tous=1&caissier_iu=CA1", "caissier_iu=CA1&sens=entree&montant=10&devise=USD&type=DISPATCH_IN", true},
          {"comptes_tresorerie", kTresorerie, "comptes_lister", "-id_suc&avec_supprimes=0", "nom=Caisse", false},
          {"mouvements_tresorerie", kTresorerie, "historique", "limite=300", "compte_iu=CT1&sens=entree&montant=10&devise=USD", true},
      }},
      {QStringLiteral("SERVICE ABONNEMENT"), {
          {"zones_abonnes", kZones, "get_zones", "-id_suc", "nom=Nord", false},
          {"abonnes_service", kAbonnes, "get_abonnes", "", "nom=Fiston", true},
          {"prestation_abonnes", kAbonnes, "get_prestations", "iu_client=CL1&pending_only=0", "iu_client=CL1", true},
      }},
      {QStringLiteral("EPARGNE ET CREDIT"), {
          {"produit_epargne", kCooperative, "get_produits", "type=epargne", "produit=Tontine", true},
          {"produit_credit", kCooperative, "get_produits", "type=credit", "produit=Microcrédit", true},
          {"membres_epargne", kCooperative, "get_membres", "limit=50&offset=0", "nom=Gloire", true},
          {"operations", kCooperative, "get_operations_membre", "iu_membre=ME1", "iu_membre=ME1", false},
      }},
      // The staff and their attendance, in every sector.
      {QStringLiteral("VENTE EN GROS ET DETAIL"), {
          {"travailleurs", kPersonnel, "get", "", "nom=Héritier", true},
          {"presences_travailleur", kPresences, "get_presences_travailleur", "date_debut=2024-03-01&date_fin=2024-03-31", "iu_travailleur=TR{n}&date_presence=2024-03-15", true},
          {"sorties_travailleur", kPresences, "get_sorties_travailleur", "date_debut=2024-03-01&date_fin=2024-03-31", "iu_travailleur=TR1&date_sortie=2024-03-15", true},
      }},
      {QStringLiteral("RESTAURANT"), {
          {"tbl", kVentesRired, "get_tables", "", "nom_tbl=T1", true},
          {"serveurs", kCaisseRired, "get_serveurs", "", "nom=Ibrahim", true},
      }},
      {QStringLiteral("TRANSPORT ET LOGISTIQUE"), {
          {"bus", kTransport, "lister", "-id_suc&table=bus&where={\"id_suc\":\"S1\"}", "immatriculation=AB1", true},
          {"chauffeurs", "/meruva/mob/api_chauffeurs.php", "get_chauffeurs", "", "nom=Jonas", true},
          {"passagers", "/meruva/mob/api_passagers.php", "get_passagers", "date_debut=2024-03-01&date_fin=2024-03-31", "nom=Kito&date_operation=2024-03-15", true},
          {"destination_libelle", kTransport, "lister", "-id_suc&table=destination_libelle&where={\"id_suc\":\"S1\"}", "libelle=Goma", true},
          {"courses_transport", kTransport, "lister", "-id_suc&table=courses_transport&where={\"id_suc\":\"S1\"}", "numero_course=C1", true},
          {"services_transport", kTransport, "lister", "-id_suc&table=services_transport&where={\"id_suc\":\"S1\"}", "libelle=Bagage", true},
          {"sieges_engins", "/meruva/mob/api_courses.php", "get_sieges", "", "nom=A1", true},
          {"loc_items", kTransport, "lister", "-id_suc&table=loc_items&where={\"id_suc\":\"S1\"}", "designation=Tente", true},
          {"loc_contrats", kTransport, "lister", "-id_suc&table=loc_contrats&where={\"id_suc\":\"S1\"}", "numero_contrat=LC1", true},
      }},
      {QStringLiteral("ECOLE"), {
          {"anneescolaire", kEcole, "get_annees", "", "nom=2024-2025", true},
          {"sections", kEcole, "get_sections", "", "nom=Primaire", true},
          {"optionsEcole", kEcole, "get_options", "", "nom=Latin", true},
          {"classes", kEcole, "get_classes", "", "nom=6A", true},
          {"fraisAutres", kEcole, "get_frais", "", "nom=Minerval", true},
          {"apprenants", kEcole, "get_apprenants", "", "nom=Lumière", true},
          {"inscriptions_ecole", kEcole, "get_inscriptions", "", "matricule=MAT1&annee_scolaire=2024-2025", true},
          {"horaires_classe", kEcole, "get_horaires_classe", "", "nom=Matin", true},
          {"vacances_ecole", kEcole, "get_vacances_ecole", "", "libelle=Noël", true},
          {"jours_feries", kEcole, "get_jours_feries", "", "date_ferie=2024-06-30", true},
          {"ventes", kEcole, "get_paiements_eleve", "barcode=MAT1", "barcode=MAT1", true},
      }},
      {QStringLiteral("EPARGNE A LA CARTE"), {
          {"membres_epargnes_cartes", kEpargneCartes, "get_membres", "", "nom=Kahindo", true},
          {"cartes_membres", kEpargneCartes, "get_cartes", "iu_membre=MB1", "iu_membre=MB1", true},
          {"operations_epargne_carte", kEpargneCartes, "get_operations_carte", "iu_carte=CA1", "iu_carte=CA1", true},
      }},
  };
  return l;
}
// clang-format on

QList<std::pair<QString, QString>> paires(const char* texte) {
  // Keeps the order of the text. A name without "=", such as "-id_suc", comes back with an empty
  // value, and an empty text gives an empty list.
  QList<std::pair<QString, QString>> l;
  // Fully decoded, so that a value with a space or braces, such as "2024-03-15 10:00:00", comes
  // back as plain text.
  for (const auto& [cle, valeur] : QUrlQuery(QString::fromUtf8(texte)).queryItems(QUrl::FullyDecoded))
    l.append({cle, valeur});
  return l;
}

// The rows `data` of the route's answer to the action, posted as the device posts it: idm and id_suc,
// then `champs` ("-cle" takes a field of those out) and `plus`.
QJsonArray lireEnLigne(const char* chemin, const char* action, const char* champs,
                       const ChampsFormulaire& plus = {}) {
  // The base fields go in first, since a "-" entry can only take out what is already there.
  ChampsFormulaire f{{QStringLiteral("action"), QString::fromLatin1(action)},
                     {QStringLiteral("idm"), QStringLiteral("M1")},
                     {QStringLiteral("id_suc"), QStringLiteral("S1")}};
  // For "-id_suc&avec_supprimes=0" the first entry removes id_suc and the second is appended,
  // which leaves action, idm and avec_supprimes.
  for (const auto& [cle, valeur] : paires(champs))
    if (cle.startsWith(QLatin1Char('-')))
      f.removeIf([&cle](const auto& c) { return c.first == cle.mid(1); });
    else
      f.append({cle, valeur});
  // Added after the removals, so a "-" entry has no effect on these fields.
  f << plus;
  ReponseServeur rep =
      attendre(ServeurClient::instance().postFormulaire(QString::fromLatin1(chemin), f, 15000));
  // The answer has to be parsed before its json is used. EXPECT is used because ASSERT cannot be
  // placed in a function that returns a value; the raw text is shown on failure.
  EXPECT_TRUE(rep.lireJson()) << rep.texte().toStdString();
  // Anything that is not an array becomes an empty one, so an odd answer shows up in the caller as
  // missing rows.
  return serveur::data(rep.json).toArray();
}

// The row of `lignes` under that key; empty when there is none.
QJsonObject ligneDe(const QJsonArray& lignes, const QString& iu) {
  // Keys are compared as text, after the same conversion that the rest of the tests apply to
  // server values.
  for (const QJsonValue& v : lignes)
    if (serveur::texte(v.toObject().value(QStringLiteral("iu"))) == iu) return v.toObject();
  // Callers tell an absent row by isEmpty(), both to require a row and to prove that it has gone.
  return {};
}

// A firm's device in a sector writes two rows in each synchronised table its online screens read, and
// the normal push sends them; then each online read of the sector, posted as its screens post it,
// answers them. The stand-in also holds a row of another firm and one of another branch under each
// table: neither answers the firm's branch.
class LignesEnLigne : public DeuxPostesCles, public ::testing::WithParamInterface<QString> {
 protected:
  // The first row the device wrote in the read's parent table.
  static Row parent(const LectureEnLigne& lu) {
    // Both rows of the child table hang on this one parent. It is asked for twice, for its id when
    // the child rows are written and for its iu when they are read online, so the fixed order by
    // id matters: the two calls must give the same row.
    return base()
        .rawQuery(QStringLiteral("SELECT id, iu FROM ") + QString::fromLatin1(lu.parent) +
                  QStringLiteral(" ORDER BY id LIMIT 1"))
        .value(0);
  }
};

TEST_P(LignesEnLigne, LesLignesPousseesSeLisentParLesRoutesEnLigne) {
  const QString secteurEssai = GetParam();
  secteur(secteurEssai);
  // The keys written, by table. It also tells which tables are already filled.
  QHash<QString, QStringList> poussees;
  // The registry leads and the reads follow, so tables are filled in the registry's order and each
  // brings the name of its own state column.
  for (const FicheSync& s : registreSync::pourSecteur(secteurEssai)) {
    for (const LectureEnLigne& lu : lectures().value(secteurEssai)) {
      if (s.table != QLatin1String(lu.table) || poussees.contains(s.table)) continue;
      // Two rows per table, so that a route answering just one of them is noticed.
      for (int n = 1; n <= 2; ++n) {
        Row r = ligneSansCle(s.table, s.etatCol, n);
        // "AB{n}" becomes AB1 then AB2, which makes two people present on the same day rather than
        // one person twice.
        for (const auto& [col, valeur] : paires(lu.ligne))
          r.insert(col, QString(valeur).replace(QStringLiteral("{n}"), QString::number(n)));
        if (lu.parent) r.insert(QString::fromLatin1(lu.lien), parent(lu).value(QStringLiteral("id")));
        // A scope object: it covers the insert below and ends with this turn of the loop.
        const proprietaires::PorteeEssai essai;
        base().insert(s.table, DatabaseService::filtrerColonnes(ex(), s.table, r));
      }
      // The rows were built without a key, so the keys are read back from the table once both are
      // inserted.
      QStringList cles;
      for (const Row& c : base().rawQuery(QStringLiteral("SELECT iu FROM ") + s.table))
        cles << c.value(QStringLiteral("iu")).toString();
      poussees.insert(s.table, cles);
    }
  }
  // A table of lectures() that the registry does not list for this sector was never written, and
  // the counts then differ. Stopping here gives a clearer message than a missing row later.
  ASSERT_EQ(poussees.size(), lectures().value(secteurEssai).size()) << "table hors du registre du secteur";
  synchroniser();
  for (auto it = poussees.cbegin(); it != poussees.cend(); ++it) {
    // The row as the server keeps it after the push serves as the model for the two rows of other
    // owners, so they differ from it by owner and key, not by content.
    const std::optional<QJsonObject> ligne = auto_sync_essai::ligne(serveurEssai(), it.key(), it->first());
    ASSERT_TRUE(ligne) << it.key().toStdString() << " non poussée";
    serveurEssai().avecBase([&](ConnexionSqlite& b) {
      // The first has the same branch code under another firm, the second another branch of the
      // same firm: a route that filters on one of the two fields alone lets one of them through.
      for (const auto& [idm, suc, iu] : {std::tuple{"M2", "S1", "AUTRE_FIRME"}, {"M1", "S2", "AUTRE_SUC"}}) {
        QJsonObject autre = *ligne;
        // The key is replaced inside the JSON too, because the checks below look for it in the
        // rows that the route answers.
        autre.insert(QStringLiteral("iu"), QString::fromLatin1(iu));
        ASSERT_TRUE(auto_sync_essai::garder(
            b, it.key(), QString::fromLatin1(iu), QString::fromLatin1(idm), QString::fromLatin1(suc), 1,
            QString::fromUtf8(QJsonDocument(autre).toJson(QJsonDocument::Compact))));
      }
    });
  }

  for (const LectureEnLigne& lu : lectures().value(secteurEssai)) {
    // Names the read in each failure, since one sector goes through many of them in this loop.
    SCOPED_TRACE(lu.action);
    ChampsFormulaire plus;
    // The parent is named by its iu, the key that the device and the server share; the id stored
    // in the link column is local to the device.
    if (lu.parent)
      plus.append({QString::fromLatin1(lu.champLien), parent(lu).value(QStringLiteral("iu")).toString()});
    const QJsonArray data = lireEnLigne(lu.chemin, lu.action, lu.champs, plus);
    QStringList lues;
    for (const QJsonValue& v : data) lues << serveur::texte(v.toObject().value(QStringLiteral("iu")));
    // Looks for each key rather than comparing whole lists, so further rows in the answer do no
    // harm; the rows that must be absent are checked by name after.
    for (const QString& iu : poussees.value(QString::fromLatin1(lu.table)))
      EXPECT_TRUE(lues.contains(iu)) << iu.toStdString() << " absent de "
                                     << QJsonDocument(data).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_FALSE(lues.contains(QStringLiteral("AUTRE_FIRME")));
    if (lu.parSuccursale) {
      EXPECT_FALSE(lues.contains(QStringLiteral("AUTRE_SUC")));
    }
  }
}

// What a firm made on a device before it went all-online, read by the gym's and the hotel's own online
// services as their screens call them: the members register and its due dates, the hotel's rooms (the
// check-in's list) and its stays in progress and closed.
class ServicesEnLigne : public DeuxPostesCles {};

TEST_F(ServicesEnLigne, LaSalleEtLHotelLisentCeQueLePosteAPousse) {
  secteur(QStringLiteral("SALLE DE SPORT"));
  // Takes the values by copy and adds the owner and the waiting state: etat 'no' marks a row as
  // still to be sent. Gives the new local id, which the hotel's stays need for their room.
  const auto ligne = [](const char* table, Row valeurs) {
    valeurs.insert(QStringLiteral("idm"), QStringLiteral("M1"));
    valeurs.insert(QStringLiteral("id_suc"), QStringLiteral("S1"));
    valeurs.insert(QStringLiteral("status"), QStringLiteral("0"));
    valeurs.insert(QStringLiteral("etat"), QStringLiteral("no"));
    return semis(base()).insert(QString::fromLatin1(table), valeurs);
  };
  // The key is set by hand so that the subscriptions below can name their member.
  ligne("abonnes_salle", {{"nom", "Amani"}, {"telephone", "0990000001"}, {"iu", "ABO1"}});
  // Two due dates for the same member and category: the service is expected to answer the later
  // one, 2024-05-15.
  for (const char* echeance : {"2024-04-15", "2024-05-15"})
    ligne("abonnements_salle", {{"iu_abonne", "ABO1"},
                                {"nom_abonne", "Amani"},
                                {"categorie", "ACCES"},
                                {"montant", 20.0},
                                {"devise", "USD"},
                                {"date_echeance", echeance}});
  synchroniser();
  // Turned on after the push, so that the rows are made and sent as by a device working locally
  // and then read as by an all-online one.
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  // The context is read from the preferences at this point, so it has to be made after the change
  // above.
  const SalleDonnees salle(ContexteSalle::lire());
  // The local database holds the same rows, so without this check a local read could satisfy the
  // expectations below.
  ASSERT_TRUE(salle.contexte().enLigne);
  const Rows abonnes = attendre(salle.abonnes());
  ASSERT_EQ(abonnes.size(), 1);
  EXPECT_EQ(abonnes.first().value(QStringLiteral("nom")).toString(), QStringLiteral("Amani"));
  EXPECT_EQ(attendre(salle.echeances()).value(QStringLiteral("ABO1")).value(QStringLiteral("ACCES")),
            QStringLiteral("2024-05-15"));

  // Back to local work before the hotel's rows are written and sent, as in the first half.
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("non"));
  secteur(QStringLiteral("HOTEL"));
  const qint64 chambre = ligne("hotel_chambres", {{"numero", "101"}, {"iu", "CH1"}});
  ligne("hotel_chambres", {{"numero", "102"}, {"iu", "CH2"}});
  // Both stays are in the same room and differ by client and status, so the status asked for is
  // what separates them in the two reads below.
  ligne("hotel_sejours", {{"id_chambre", chambre},
                          {"chambre_numero", "101"},
                          {"client_nom", "Bahati"},
                          {"statut", "en_cours"},
                          {"iu", "SJ1"}});
  ligne("hotel_sejours", {{"id_chambre", chambre},
                          {"chambre_numero", "101"},
                          {"client_nom", "Chance"},
                          {"statut", "cloture"},
                          {"iu", "SJ2"}});
  synchroniser();
  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  HotelService hotel;
  hotel._ensure();
  // As for the gym, this rules out that the lists come from the local tables.
  ASSERT_TRUE(hotel.online());
  EXPECT_EQ(attendre(hotel.getChambres()).size(), 2);
  const Rows enCours = attendre(hotel.getSejours(QStringLiteral("en_cours")));
  ASSERT_EQ(enCours.size(), 1);
  EXPECT_EQ(enCours.first().value(QStringLiteral("client_nom")).toString(), QStringLiteral("Bahati"));
  EXPECT_EQ(attendre(hotel.getSejours(QStringLiteral("cloture"))).size(), 1);
}

// A pushed row an all-online screen deletes, by its key or by the id the online list gave it, is gone
// from the list after: the route's change is kept on a row it did not hold before.
TEST_F(ServicesEnLigne, UneLignePousseeSupprimeeEnLigneDisparaitDeLaListe) {
  // One deletion to try. `champs` serves the reads and the deletion alike, so services_taxes
  // leaves out id_suc in all three requests.
  struct Cas {
    const char* secteur;
    const char* table;
    const char* ligne;
    const char* chemin;
    const char* lecture;
    const char* champs;
    const char* suppression;
    const char* cle;  // "iu" or "id"
  };
  // clang-format off
  const Cas cas[] = {
      {"SALLE DE SPORT", "abonnes_salle", "nom=Amani", kSalle, "get_abonnes", "", "delete_abonne", "iu"},
      {"PARKING", "parking_tarifs", "libelle=Heure", kParking, "get_tarifs", "", "delete_tarif", "id"},
      {"HOTEL", "hotel_chambres", "numero=101", kHotel, "get_chambres", "", "delete_chambre", "iu"},
      {"SERVICE ABONNEMENT", "abonnes_service", "nom=Fiston", kAbonnes, "get_abonnes", "", "delete_abonne", "id"},
      {"COLLECTE DES TAXES / PAIEMENTS", "services_taxes", "nom_service=Marché", kTaxes, "list_services", "-id_suc", "delete_service", "iu"},
  };
  // clang-format on
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.secteur);
    // The cases share one database and one server; each uses a table of its own, so a row left by
    // one does not disturb the next.
    secteur(QString::fromLatin1(c.secteur));
    const QString table = QString::fromLatin1(c.table);
    Row r = ligneSansCle(table, QStringLiteral("etat"), 1);
    for (const auto& [col, valeur] : paires(c.ligne)) r.insert(col, valeur);
    // The inner insert runs first and gives the local id, by which the key the row received is
    // then read.
    const QString iu =
        base()
            .rawQuery(QStringLiteral("SELECT iu FROM ") + table + QStringLiteral(" WHERE id = ?"),
                      {base().insert(table, DatabaseService::filtrerColonnes(ex(), table, r))})
            .value(0)
            .value(QStringLiteral("iu"))
            .toString();
    synchroniser();
    const QJsonObject lue = ligneDe(lireEnLigne(c.chemin, c.lecture, c.champs), iu);
    // Seen in the list before the deletion; otherwise its absence afterwards would prove nothing.
    ASSERT_FALSE(lue.isEmpty()) << "ligne poussée absente";
    const QString cle = QString::fromLatin1(c.cle);
    // The value comes from the row the route listed, not from the device: for parking_tarifs the
    // id posted is the one get_tarifs gave, which need not be the local id.
    lireEnLigne(c.chemin, c.suppression, c.champs, {{cle, serveur::texte(lue.value(cle))}});
    EXPECT_TRUE(ligneDe(lireEnLigne(c.chemin, c.lecture, c.champs), iu).isEmpty());
  }
}

// A route keeps its own copy of a row it changed; the device's later change, pushed, is what the online
// list shows after, as the other devices' pulls get it: the route's copy does not keep the older state.
TEST_F(ServicesEnLigne, UneLigneQueLaRouteAChangeeSuitLaModificationPousseeEnsuite) {
  secteur(QStringLiteral("SALLE DE SPORT"));
  Row r = ligneSansCle(QStringLiteral("abonnes_salle"), QStringLiteral("etat"), 1);
  r.insert(QStringLiteral("nom"), QStringLiteral("Amani"));
  const qint64 id = base().insert(QStringLiteral("abonnes_salle"),
                                  DatabaseService::filtrerColonnes(ex(), "abonnes_salle", r));
  const QString iu = base()
                         .rawQuery(QStringLiteral("SELECT iu FROM abonnes_salle WHERE id = ?"), {id})
                         .value(0)
                         .value(QStringLiteral("iu"))
                         .toString();
  synchroniser();
  // Asks the route again at each call, so the same helper shows the name before and after the
  // second push.
  const auto nomEnLigne = [&] {
    return serveur::texte(ligneDe(lireEnLigne(kSalle, "get_abonnes", ""), iu).value(QStringLiteral("nom")));
  };
  lireEnLigne(kSalle, "update_abonne", "", {{QStringLiteral("iu"), iu}, {QStringLiteral("nom"), "Amani B"}});
  // Makes sure the route's change has taken hold before the device sends its own; without it the
  // last checks would pass even if the route had kept nothing.
  ASSERT_EQ(nomEnLigne(), QStringLiteral("Amani B"));

  // The state goes back to 'no' with the name, because the statement writes straight to the table
  // and the row must be marked again to be sent.
  base().rawUpdate(QStringLiteral("UPDATE abonnes_salle SET nom = 'Amani C', etat = 'no' WHERE id = ?"),
                   {id});
  synchroniser();
  EXPECT_EQ(nomEnLigne(), QStringLiteral("Amani C"));
  // The pushed row itself is checked as well as the list, so that both hold the device's last name
  // and not just the route's copy.
  EXPECT_EQ(auto_sync_essai::ligne(serveurEssai(), QStringLiteral("abonnes_salle"), iu)
                .value_or(QJsonObject())
                .value(QStringLiteral("nom"))
                .toString(),
            QStringLiteral("Amani C"));
}

// The month's history of an all-online till reads the sale lines as every writer last left them: the
// push of a line before the first read and of one after it, a line pushed again changed, the route's
// deletion, the server's own change of a pushed row, a row taken away; and the school's payments read
// the same pushed lines without the history losing any.
TEST_F(ServicesEnLigne, LHistoriqueEnLigneSuitChaqueEcritureDesLignesDeVente) {
  // Each sale has the barcode MAT1, which lets the school's read find the same lines, and a date
  // of 10 March, inside the month that the history asks for. The total follows the quantity: 2 at
  // 3.5 gives 7.
  const auto vendre = [](const char* iu, const char* produit, double qte, const char* client) {
    semis(base()).insert(QStringLiteral("ventes"), {{"iu", iu},
                                                    {"idm", "M1"},
                                                    {"id_suc", "S1"},
                                                    {"produit", produit},
                                                    {"barcode", "MAT1"},
                                                    {"qte", qte},
                                                    {"pv", 3.5},
                                                    {"tot_pv", 3.5 * qte},
                                                    {"devise", "USD"},
                                                    {"client", client},
                                                    {"facture", "F1"},
                                                    {"date_operation", "2024-03-10"},
                                                    {"status", "0"},
                                                    {"etat", "no"}});
  };
  // Each line read, by its key (a card names no key: its full line does): product, client, quantity.
  const auto historique = [] {
    // Comparing the whole map catches a line too many as well as one missing or changed. A whole
    // quantity prints without decimals, so 2.0 reads as "2".
    QMap<QString, QString> lues;
    for (const Row& l : attendre(historiqueVentes::chargerEnLigne(QStringLiteral("M1"), QStringLiteral("S1"),
                                                                  QDate(2024, 3, 1), QDate(2024, 3, 31))))
      lues.insert(
          attendre(historiqueVentes::ligneEnLigne(QStringLiteral("M1"), l.value(QStringLiteral("id"))))
              .value_or(Row())
              .value(QStringLiteral("iu"))
              .toString(),
          QStringLiteral("%1|%2|%3")
              .arg(l.value(QStringLiteral("produit")).toString(),
                   l.value(QStringLiteral("client")).toString())
              .arg(l.value(QStringLiteral("qte")).toDouble()));
    return lues;
  };
  const auto parLeServeur = [this](const QString& sql, const QString& iu) {
    serveurEssai().avecBase([&](ConnexionSqlite& b) { b.rawUpdate(sql, {iu}); });
  };

  // The quotes in the client's name have to survive being stored as JSON and read back.
  vendre("VT1", "Savon de ménage", 2, "Kabila \"K\"");
  synchroniser();
  // This first read matters beyond its own check: the writes that follow come after the history
  // has been read once, and must still show up in it.
  EXPECT_EQ(historique(), (QMap<QString, QString>{{"VT1", "Savon de ménage|Kabila \"K\"|2"}}));

  vendre("VT2", "Riz", 1, "Mwamba");
  vendre("VT3", "Huile", 4, "Amani");
  vendre("VT4", "Sel", 1, "Bahati");
  // Changes a line the server already has, in the same push as three new ones: VT1 must come back
  // with quantity 5, and once.
  semis(base()).rawUpdate(QStringLiteral("UPDATE ventes SET qte = 5, etat = 'no' WHERE iu = 'VT1'"));
  synchroniser();
  EXPECT_EQ(historique(), (QMap<QString, QString>{{"VT1", "Savon de ménage|Kabila \"K\"|5"},
                                                  {"VT2", "Riz|Mwamba|1"},
                                                  {"VT3", "Huile|Amani|4"},
                                                  {"VT4", "Sel|Bahati|1"}}));

  // The card has no key to search by, so the line is picked by its client, a name that a single
  // sale bears.
  Row vt2;
  for (const Row& l : attendre(historiqueVentes::chargerEnLigne(QStringLiteral("M1"), QStringLiteral("S1"),
                                                                QDate(2024, 3, 1), QDate(2024, 3, 31))))
    if (l.value(QStringLiteral("client")) == QStringLiteral("Mwamba")) vt2 = l;
  // The deletion is given the card as the history listed it, with who deletes and when.
  attendre(historiqueVentes::supprimerEnLigne(vt2, QStringLiteral("Caissier 1"), horloge::maintenant()));
  // Changes the product inside the stored JSON and nothing else, so a history that relied on
  // pushes alone would still show "Huile".
  parLeServeur(
      QStringLiteral("UPDATE auto_sync_lignes SET donnees = json_set(donnees, '$.produit', 'Huile de "
                     "palme') WHERE tbl = 'ventes' AND iu = ?"),
      QStringLiteral("VT3"));
  // Removes the row outright, leaving nothing on it that would mark it as deleted.
  parLeServeur(QStringLiteral("DELETE FROM auto_sync_lignes WHERE tbl = 'ventes' AND iu = ?"),
               QStringLiteral("VT4"));
  // VT2 went by the route and VT4 by the server, VT3 has its new product, and VT1 is as its second
  // push left it.
  const QMap<QString, QString> apres{{"VT1", "Savon de ménage|Kabila \"K\"|5"},
                                     {"VT3", "Huile de palme|Amani|4"}};
  EXPECT_EQ(historique(), apres);

  QStringList ecole;
  for (const QJsonValue& v : lireEnLigne(kEcole, "get_paiements_eleve", "barcode=MAT1"))
    ecole << serveur::texte(v.toObject().value(QStringLiteral("iu")));
  // Sorted because the test is about which lines are answered, not in what order.
  ecole.sort();
  EXPECT_EQ(ecole, QStringList({"VT1", "VT3"}));
  // Sent after the school's read, to show that this read did not make the history miss the next
  // push.
  vendre("VT5", "Sucre", 3, "Chance");
  synchroniser();
  QMap<QString, QString> attendues = apres;
  attendues.insert(QStringLiteral("VT5"), QStringLiteral("Sucre|Chance|3"));
  EXPECT_EQ(historique(), attendues);
}

INSTANTIATE_TEST_SUITE_P(Secteurs, LignesEnLigne, ::testing::ValuesIn(lectures().keys()),
                         [](const ::testing::TestParamInfo<QString>& i) {
                           // GoogleTest accepts letters, digits and underscores in a case name, so
                           // the rest is taken out: "COLLECTE DES TAXES / PAIEMENTS" becomes
                           // COLLECTEDESTAXESPAIEMENTS. Names must stay distinct after this, so
                           // two sectors may not differ by digits, accents or punctuation alone.
                           QString n = i.param;
                           n.replace(QRegularExpression(QStringLiteral("[^A-Za-z]")), QString());
                           return n.toStdString();
                         });

}  // namespace
