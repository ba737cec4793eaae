#include <QJsonObject>
#include <QUrlQuery>

#include "auth/gestion_utilisateurs_screen.h"
#include "auth/mot_de_passe_local.h"
#include "auth/permissions_utilisateur.h"
#include "auth/roles_utilisateur.h"
#include "auth/utilisateurs_service.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "support/fixtures.h"

namespace {

struct CasLecture {
  const char* cle;
  QVariant valeur;
  bool accorde;
};

TEST(UtilisateurRegles, LectureDesDrapeaux) {
  const QList<CasLecture> cas = {
      {"modifier_vente", QStringLiteral("oui"), true},
      {"modifier_vente", QStringLiteral("  oui "), true},
      {"modifier_vente", QStringLiteral("Oui"), false},
      {"modifier_vente", QStringLiteral("1"), false},
      {"modifier_vente", QStringLiteral("no"), false},
      {"modifier_vente", QStringLiteral("non"), false},
      {"modifier_vente", QString(), false},
      {"modifier_vente", QVariant(), false},
      {"faire_vente", QString(), true},
      {"faire_vente", QVariant(), true},
      {"faire_vente", QStringLiteral("   "), true},
      {"faire_vente", QStringLiteral("non"), false},
      {"acces_caisse", QString(), false},
      {"ec_retrait", QString(), true},
      {"ec_supprimer_membre", QString(), false},
      {"ec_supprimer_operation", QVariant(), false},
      {"ec_supprimer_membre", QStringLiteral("oui"), true},
      {"ec_depot", QStringLiteral("1"), false},
  };
  for (const CasLecture& c : cas)
    EXPECT_EQ(permissions::accordee(QString::fromLatin1(c.cle), c.valeur), c.accorde)
        << c.cle << " = '" << c.valeur.toString().toStdString() << "'";
}

TEST(UtilisateurRegles, DefinitionsActivesSelonLeSecteur) {
  const auto vente = permissions::permDefsActives(QStringLiteral("BOUTIQUE"));
  ASSERT_EQ(vente.size(), 20);
  EXPECT_EQ(vente.first().key, QStringLiteral("modifier_vente"));
  EXPECT_EQ(vente.last().key, QStringLiteral("faire_vente"));
  const auto epargne = permissions::permDefsActives(QStringLiteral("Epargne a la carte"));
  ASSERT_EQ(epargne.size(), 32);
  EXPECT_EQ(epargne.at(20).key, QStringLiteral("ec_voir_tous_membres"));
  EXPECT_EQ(epargne.at(27).aide,
            QStringLiteral("Le retrait sort de l'argent : à réserver aux personnes autorisées."));
  EXPECT_EQ(EpargnePermissions::defautDe(QStringLiteral("ec_supprimer_operation")), QStringLiteral("non"));
  EXPECT_EQ(EpargnePermissions::defautDe(QStringLiteral("inconnue")), QStringLiteral("oui"));
}

TEST(UtilisateurRegles, RolesProposes) {
  auto valeurs = [](const QString& secteur, const QString& role) {
    QStringList v;
    for (const auto& [valeur, texte] : roles::rolesProposes(secteur, role)) v << valeur;
    return v;
  };
  const QStringList base = {QStringLiteral("Admin"), QStringLiteral("User"), QStringLiteral("Appro"),
                            QStringLiteral("PRESENCE")};
  EXPECT_EQ(valeurs(QStringLiteral("BOUTIQUE"), QStringLiteral("User")), base);
  EXPECT_EQ(valeurs(QStringLiteral("BOUTIQUE"), QStringLiteral("PRESENCE_CARTE")),
            base + QStringList{QStringLiteral("PRESENCE_CARTE")});
  EXPECT_EQ(valeurs(QStringLiteral("ECOLE"), QStringLiteral("User")),
            base + QStringList{QStringLiteral("PRESENCE_CARTE")});
  EXPECT_EQ(roles::rolesProposes(QStringLiteral("ECOLE"), {}).last().second,
            QStringLiteral("Présence & Cartes"));
}

TEST(UtilisateurRegles, CleTelephone) {
  EXPECT_EQ(UtilisateursService::digits9(QStringLiteral("0812 345 678")), QStringLiteral("812345678"));
  EXPECT_EQ(UtilisateursService::digits9(QStringLiteral("+243 812-345-678")), QStringLiteral("812345678"));
  EXPECT_EQ(UtilisateursService::digits9(QStringLiteral("12345678")), QStringLiteral("12345678"));
  EXPECT_EQ(UtilisateursService::digits9(QString()), QString());
}

TEST(UtilisateurRegles, LignePosition) {
  const QList<QPair<QVariant, QString>> cas = {
      {QStringLiteral("2024-03-05 14:07:09"), QStringLiteral("Position mise à jour le 05/03/2024 à 14:07")},
      {QStringLiteral("2024-03-05"), QStringLiteral("Position mise à jour le 05/03/2024")},
      {QStringLiteral("05/03/2024"), QStringLiteral("Position mise à jour le 05/03/2024")},
      {QStringLiteral("0000-00-00 00:00:00"), QStringLiteral("Position jamais enregistrée")},
      {QStringLiteral(" null "), QStringLiteral("Position jamais enregistrée")},
      {QVariant(), QStringLiteral("Position jamais enregistrée")},
  };
  for (const auto& [valeur, attendu] : cas)
    EXPECT_EQ(GestionUtilisateursScreen::formatLocDate(valeur), attendu);
}

class UtilisateurCarte : public TestDonnees {};

TEST_F(UtilisateurCarte, AdresseDeLaCarte) {
  Row u{{QStringLiteral("latitude"), QStringLiteral("-4.32")},
        {QStringLiteral("longitude"), QStringLiteral("15.31")},
        {QStringLiteral("civilite"), QStringLiteral(" Mme ")},
        {QStringLiteral("nom"), QStringLiteral("Amani (caisse)")},
        {QStringLiteral("pays"), QStringLiteral("RDC")},
        {QStringLiteral("etat"), QString()},
        {QStringLiteral("commune"), QStringLiteral("Gombe")}};
  PreferencesStore::instance().setString(QString::fromLatin1(GestionUtilisateursScreen::kCleServiceCarte),
                                         QStringLiteral("https://cartes.exemple"));
  const QUrl url = GestionUtilisateursScreen::adresseCarte(u);
  EXPECT_EQ(url.toString().section(QLatin1Char('?'), 0, 0), QStringLiteral("https://cartes.exemple/maps"));
  EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
            QStringLiteral("-4.32,15.31(Mme Amani  caisse , RDC, Gombe)"));
  EXPECT_TRUE(url.query().endsWith(QStringLiteral("&t=k&z=16")));
  for (const char* absente : {"0.0", "0", ""}) {
    Row sans = u;
    sans.insert(QStringLiteral("longitude"), QString::fromLatin1(absente));
    EXPECT_TRUE(GestionUtilisateursScreen::adresseCarte(sans).isEmpty()) << absente;
  }
}

TEST_F(UtilisateurCarte, ColonnesDesDrapeauxDuSchema) {
  ouvrirBasePrete();
  DatabaseService& db = DatabaseService::instance();
  auto colonnes = [&] {
    QStringList c;
    for (const Row& r : db.rawQuery(QStringLiteral("PRAGMA table_info(login)")))
      c << r.value(QStringLiteral("name")).toString();
    return c;
  };
  const QStringList apres = colonnes();
  for (const char* c :
       {"acces_caisse", "faire_vente", "ec_voir_tous_membres", "ec_supprimer_operation", "tel_agent"})
    EXPECT_TRUE(apres.contains(QString::fromLatin1(c))) << c;
  // A new row takes the column defaults.
  db.insert(QStringLiteral("login"), {{QStringLiteral("email"), QStringLiteral("x@y.cd")}});
  const Row r =
      db.rawQuery(
            QStringLiteral("SELECT faire_vente, acces_caisse, ec_retrait, ec_supprimer_membre FROM login "
                           "WHERE email = 'x@y.cd'"))
          .first();
  EXPECT_EQ(r.value(QStringLiteral("faire_vente")), QStringLiteral("oui"));
  EXPECT_EQ(r.value(QStringLiteral("acces_caisse")), QStringLiteral("non"));
  EXPECT_EQ(r.value(QStringLiteral("ec_retrait")), QStringLiteral("oui"));
  EXPECT_EQ(r.value(QStringLiteral("ec_supprimer_membre")), QStringLiteral("non"));
}

TEST(UtilisateurRegles, ImportDUnObjetServeur) {
  UtilisateursService s({false, QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("Admin"), {}});
  const Row r = s.serverToLocal(QJsonObject{{QStringLiteral("username"), QStringLiteral("a@b.cd")},
                                            {QStringLiteral("role"), QJsonValue::Null},
                                            {QStringLiteral("tva"), QStringLiteral("oui")}});
  EXPECT_EQ(r.value(QStringLiteral("email")), QStringLiteral("a@b.cd"));
  EXPECT_EQ(r.value(QStringLiteral("role")), QStringLiteral("User"));
  EXPECT_EQ(r.value(QStringLiteral("civilite")), QStringLiteral("Mr."));
  EXPECT_EQ(r.value(QStringLiteral("idm")), QStringLiteral("7"));
  EXPECT_EQ(r.value(QStringLiteral("tva")), QStringLiteral("oui"));
  EXPECT_EQ(r.value(QStringLiteral("faire_vente")), QStringLiteral("oui"));
  EXPECT_EQ(r.value(QStringLiteral("ec_retrait")), QStringLiteral("non"));
  // No password in the object: the row's hashes are left as they are.
  EXPECT_FALSE(r.contains(QStringLiteral("password")));
  EXPECT_FALSE(r.contains(QStringLiteral("mdp")));
  EXPECT_FALSE(r.contains(QStringLiteral("latitude")));
  const Row avecMotDePasse = s.serverToLocal(QJsonObject{{QStringLiteral("password"), QStringLiteral("pw")}});
  EXPECT_TRUE(MotDePasseLocal::verifier(QStringLiteral("pw"),
                                        avecMotDePasse.value(QStringLiteral("password")).toString()));
  EXPECT_TRUE(MotDePasseLocal::verifier(QStringLiteral("pw"),
                                        avecMotDePasse.value(QStringLiteral("mdp")).toString()));
}

}  // namespace
