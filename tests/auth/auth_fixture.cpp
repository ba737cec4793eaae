#include "auth_fixture.h"

#include "auth/position_service.h"
#include "core/autorisations.h"
#include "core/preferences_store.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"
#include "ui/lecteur_son.h"

void TestAuth::SetUp() {
  TestServeurEssai::SetUp();
  ouvrirBasePrete();
  LocationService::instance().setSource([] { return LecturePosition{}; });
  // A position remembered from an earlier test would hide the empty source just set.
  LocationService::instance().oublier();
  _sons = std::make_unique<EnregistreurSons>();
}

void TestAuth::TearDown() {
  LocationService::instance().setSource({});
  _sons.reset();
  Autorisations::setPlateforme({});
  TestServeurEssai::TearDown();
}

qint64 TestAuth::creerUtilisateurEssai(const QString& email, const QString& motDePasse, const QString& role) {
  return serveurEssai().avecBase([&](ConnexionSqlite& base) {
    UtilisateurEssai u;
    u.email = email;
    u.motDePasse = motDePasse;
    u.entreprise = QStringLiteral("Boutique Essai");
    u.secteur = QStringLiteral("boutique");
    u.role = role;
    const qint64 id = utilisateurs_essai::creerUtilisateur(base, u);
    // The creation gives the user's own id, so the firm's idm is read back from the new row.
    return base.rawQuery(QStringLiteral("SELECT idm FROM utilisateurs WHERE id = ?"), {id})
        .first()
        .value(QStringLiteral("idm"))
        .toLongLong();
  });
}
