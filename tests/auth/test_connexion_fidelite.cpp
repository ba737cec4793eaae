/*
 * Signs in through ConnexionService without a screen, once per login variant, and checks which
 * loyalty settings held by the test server end up in PreferencesStore. The server rows are written
 * once under the new user's idm, while the local preferences are reset before each sign-in.
 */
#include <gtest/gtest.h>

#include "auth/connexion_service.h"
#include "auth_fixture.h"
#include "core/preferences_store.h"
#include "serveur_essai/serveur_essai.h"

namespace {

// Both sign-in shapes take back the loyalty settings the firm saved: known keys with a value, trimmed.
TEST_F(TestAuth, ConnexionAppliqueLesReglagesFidelite) {
  const qint64 idm = creerUtilisateurEssai(QStringLiteral("chef@boutique.cd"), QStringLiteral("Secret1"));
  serveurEssai().avecBase([&](ConnexionSqlite& b) {
    // One row per rule: " 25 " must arrive as "25", "oui" must create a key missing locally, the
    // blank value must leave the local "40" alone, and the unknown key must not be stored.
    for (const auto& [cle, valeur] : QList<QPair<QString, QString>>{{"fid_valeur_point", " 25 "},
                                                                    {"fid_code_exige", "oui"},
                                                                    {"fid_seuil_mini", "  "},
                                                                    {"cle_etrangere", "x"}})
      b.execute(QStringLiteral("INSERT INTO fidelite_reglages_essai (idm, cle, valeur) VALUES (?, ?, ?)"),
                {QString::number(idm), cle, valeur});
  });
  for (VarianteLogin v : {VarianteLogin::Portrait, VarianteLogin::Paysage}) {
    SCOPED_TRACE(int(v));
    auto& p = PreferencesStore::instance();
    // Reset in each pass; otherwise the second variant would find the values left by the first and
    // pass without applying anything.
    p.setString(QStringLiteral("fid_valeur_point"), QStringLiteral("1"));
    p.setString(QStringLiteral("fid_seuil_mini"), QStringLiteral("40"));
    p.remove(QStringLiteral("fid_code_exige"));
    int reussites = 0;
    RetoursConnexion r;
    r.chargement = [](bool) {};
    r.barre = [](const QString&, int) {};
    r.toast = [](const QString&) {};
    r.reussite = [&reussites] { ++reussites; };
    attendre(ConnexionService::connecterEtAttendre(QStringLiteral("chef@boutique.cd"),
                                                   QStringLiteral("Secret1"), v, r));
    ASSERT_EQ(reussites, 1);
    EXPECT_EQ(p.texte(QStringLiteral("fid_valeur_point")), QStringLiteral("25"));
    EXPECT_EQ(p.texte(QStringLiteral("fid_code_exige")), QStringLiteral("oui"));
    EXPECT_EQ(p.texte(QStringLiteral("fid_seuil_mini")), QStringLiteral("40"));
    EXPECT_FALSE(p.containsKey(QStringLiteral("cle_etrangere")));
  }
}

}  // namespace
