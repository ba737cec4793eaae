#include <QFile>

#include "core/preferences_service.h"
#include "core/preferences_store.h"
#include "core/sync_registry.h"
#include "support/fixtures.h"

namespace {

class PreferencesTest : public TestDonnees {};

TEST_F(PreferencesTest, LesTypesSurviventAuRedemarrage) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("s"), QStringLiteral("été"));
  p.setBool(QStringLiteral("b"), true);
  p.setInt(QStringLiteral("i"), 64);
  p.setDouble(QStringLiteral("d"), 1.0);
  p.setStringList(QStringLiteral("l"), {QStringLiteral("a"), QStringLiteral("b")});
  p.ouvrir();  // as a new process would
  EXPECT_EQ(p.valeur(QStringLiteral("s")), QVariant(QStringLiteral("été")));
  EXPECT_EQ(p.valeur(QStringLiteral("b")).typeId(), QMetaType::Bool);
  EXPECT_EQ(p.valeur(QStringLiteral("i")).typeId(), QMetaType::LongLong);
  EXPECT_EQ(p.getInt(QStringLiteral("i")), 64);
  EXPECT_EQ(p.valeur(QStringLiteral("d")).typeId(), QMetaType::Double);
  EXPECT_EQ(p.getStringList(QStringLiteral("l")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  p.remove(QStringLiteral("s"));
  p.ouvrir();
  EXPECT_FALSE(p.containsKey(QStringLiteral("s")));
}

TEST_F(PreferencesTest, EcritureInterrompueEtFichierIllisible) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("idm"), QStringLiteral("7"));
  // A save that died half-way leaves its temporary file; the real file is intact.
  QFile tmp(p.chemin() + QStringLiteral(".tmp123"));
  ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
  tmp.write("{\"version\":1,\"valeurs\":{\"idm\":{\"t\":\"s\",\"v\":");
  tmp.close();
  p.ouvrir();
  EXPECT_EQ(p.getString(QStringLiteral("idm")), QStringLiteral("7"));
  // A file cut short (written by something else) is set aside; the store starts empty and works.
  QFile f(p.chemin());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("{\"version\":1,\"val");
  f.close();
  CaptureJournal j;
  p.ouvrir();
  EXPECT_FALSE(p.containsKey(QStringLiteral("idm")));
  EXPECT_TRUE(QFile::exists(p.chemin() + QStringLiteral(".illisible")));
  p.setString(QStringLiteral("idm"), QStringLiteral("8"));
  p.ouvrir();
  EXPECT_EQ(p.getString(QStringLiteral("idm")), QStringLiteral("8"));
}

TEST_F(PreferencesTest, ServiceDePreferences) {
  auto& s = PreferencesService::instance();
  EXPECT_FALSE(s.isOnboardingDone());
  s.setString(QStringLiteral("onboarding"), QStringLiteral("OUI"));
  EXPECT_FALSE(s.isOnboardingDone());
  s.setOnboardingDone();
  EXPECT_TRUE(s.isOnboardingDone());
  EXPECT_FALSE(s.getUserEmail().has_value());
  s.setString(QStringLiteral("email"), QStringLiteral("a@b.cd"));
  EXPECT_EQ(s.getUserEmail(), QStringLiteral("a@b.cd"));
}

TEST(SyncRegistryTest, EntreesEtSecteurs) {
  ASSERT_EQ(SyncRegistry::specs().size(), 94);
  const auto tous = SyncRegistry::pourSecteur(QString());
  ASSERT_EQ(tous.size(), 38);
  EXPECT_EQ(tous.at(0).table, QStringLiteral("categories"));
  EXPECT_EQ(tous.at(3).table, QStringLiteral("ventes"));
  struct Cas {
    QString secteur;
    int attendu;
  };
  for (const Cas& c : QList<Cas>{{QStringLiteral("ECOLE"), 48},
                                 {QStringLiteral("ecole"), 48},
                                 {QStringLiteral("UNIVERSITE"), 48},
                                 {QStringLiteral("HOPITAL"), 47},
                                 {QStringLiteral("TRANSPORT ET LOGISTIQUE"), 47},
                                 {QStringLiteral("LOCATION BUS AUX ENTREPRISES"), 47},
                                 {QStringLiteral("CHANGE ET MOBILE MONEY"), 46},
                                 {QStringLiteral("SALLE DE SPORT"), 44},
                                 {QStringLiteral("PARKING"), 43},
                                 {QStringLiteral("parking"), 38},
                                 {QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"), 42},
                                 {QStringLiteral("EPARGNE A LA CARTE"), 41},
                                 {QStringLiteral("RESTAURANT"), 40},
                                 {QStringLiteral("SALON DE COIFFURE MIXTE"), 40}})
    EXPECT_EQ(SyncRegistry::pourSecteur(c.secteur).size(), c.attendu) << c.secteur.toStdString();
  EXPECT_EQ(SyncRegistry::etatColDe(QStringLiteral("parking_tickets")), QStringLiteral("etat_sync"));
  EXPECT_EQ(SyncRegistry::etatColDe(QStringLiteral("parking_places")), QStringLiteral("etat"));
  EXPECT_EQ(SyncRegistry::etatColDe(QStringLiteral("journaliers")), QStringLiteral("etat"));
  EXPECT_FALSE(SyncRegistry::etatColDe(QStringLiteral("login")).has_value());
  EXPECT_FALSE(SyncRegistry::contient(QStringLiteral("login")));
  QHash<QString, QString> actions;
  QSet<QString> labels;
  for (const auto& s : SyncRegistry::specs()) {
    actions.insert(s.table, s.action);
    labels.insert(s.label);
  }
  EXPECT_EQ(labels.size(), 94);
  EXPECT_EQ(actions.value(QStringLiteral("entre_sorties")), QStringLiteral("sync_entrees"));
  EXPECT_EQ(actions.value(QStringLiteral("paiementloyer")), QStringLiteral("sync_loyer"));
  EXPECT_EQ(actions.value(QStringLiteral("tbl")), QStringLiteral("sync_tables"));
  EXPECT_EQ(actions.value(QStringLiteral("proforma")), QStringLiteral("sync_proformas"));
  EXPECT_EQ(tous.at(3).extraWhere, QStringLiteral("status <> '3'"));
  EXPECT_EQ(tous.at(4).extraWhere, QStringLiteral("operation <> 'Report initial'"));
}

}  // namespace
