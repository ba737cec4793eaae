#include "profil_fixture.h"

#include <QSignalSpy>
#include <QTest>

#include "auth/preferences_protegees.h"
#include "core/database_service.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "profil/profile_screen.h"
#include "serveur_essai/endpoint_utilisateurs_base.h"
#include "serveur_essai/serveur_essai.h"

void TestProfil::SetUp() {
  TestServeurEssai::SetUp();
  ouvrirBasePrete();
  chemins::setDossierDocuments(QDir(dossier()).filePath(QStringLiteral("Documents")));
}

void TestProfil::TearDown() {
  fermer();
  while (QDialog* d = dialogue({})) {
    d->reject();
    epuiserEvenements();
  }
  ProfileScreen::setChoixImage({});
  ProfileScreen::setRecadrage({});
  chemins::setDossierDocuments({});
  horloge::setFacteurDelais(1);
  TestServeurEssai::TearDown();
}

void TestProfil::connecter(const QString& role) {
  const QString email = QString::fromLatin1(kEmail);
  idm = serveurEssai().avecBase([&](ConnexionSqlite& base) {
    UtilisateurEssai u;
    u.email = email;
    u.motDePasse = QString::fromLatin1(kMotDePasse);
    u.entreprise = QStringLiteral("Boutique Kin");
    u.secteur = QStringLiteral("SUPERMARCHE");
    u.nom = QStringLiteral("Mukendi");
    u.role = role;
    const qint64 id = utilisateurs_essai::creerUtilisateur(base, u);
    return base.rawQuery(QStringLiteral("SELECT idm FROM utilisateurs WHERE id = ?"), {id})
        .first()
        .value(QStringLiteral("idm"))
        .toString();
  });
  auto& p = PreferencesStore::instance();
  const QList<QPair<QString, QString>> valeurs{{"email", email},
                                               {"role", role},
                                               {"idm", idm},
                                               {"nom", "Mukendi"},
                                               {"civilite", "Mr."},
                                               {"entreprise", "Boutique Kin"},
                                               {"nomsuccursale", "Gombe"},
                                               {"secteur", "SUPERMARCHE"},
                                               {"adresse", "Av. du Commerce 12"},
                                               {"taux", "2800"},
                                               {"info", "RCCM 123"},
                                               {"modifier_vente", "oui"},
                                               {"devise", "USD"},
                                               {"meruva", "oui"},
                                               {"telephone", "243990000001"}};
  p.ecrireEnLot([&] {
    for (const auto& [cle, valeur] : valeurs) p.setString(cle, valeur);
  });
  PreferencesProtegees::ecrire(PreferencesProtegees::kPassword, QString::fromLatin1(kMotDePasse));
  PreferencesProtegees::ecrire(PreferencesProtegees::kMdpAdmin, QStringLiteral("admin99"));
  DatabaseService::instance().execute(
      QStringLiteral("INSERT INTO login (email, nom, role, idm) VALUES (?, ?, ?, ?)"),
      {email, QStringLiteral("Mukendi"), role, idm});
}

ProfileScreen* TestProfil::ouvrir(int largeur, int hauteur) {
  fermer();
  nav = std::make_unique<Navigateur>();
  nav->resize(largeur, hauteur);
  ecran = new ProfileScreen;
  QSignalSpy charge(ecran, &ProfileScreen::charge);
  QSignalSpy rejeu(ecran, &ProfileScreen::rejeuTermine);
  QSignalSpy email(ecran, &ProfileScreen::emailCharge);
  nav->push(ecran);
  nav->show();
  EXPECT_TRUE(attendreQue([&] { return !charge.isEmpty() && !rejeu.isEmpty() && !email.isEmpty(); }, 30000));
  epuiserEvenements();
  return ecran;
}

void TestProfil::fermer() {
  ecran = nullptr;
  nav.reset();
  epuiserEvenements();
}

void TestProfil::capturer(const QString& nom, QWidget* w, int pompeMs) {
  const QString dossierCaptures = qEnvironmentVariable("MERUVA_CAPTURES");
  if (dossierCaptures.isEmpty()) return;
  QDir().mkpath(dossierCaptures);
  if (!w) w = nav.get();
  for (const bool sombre : {false, true}) {
    theme::appliquer(sombre);
    if (pompeMs > 0)
      if (pompeMs > 0)
        laisserPasserTempsReel(pompeMs);  // an image for review: fades end, which no event marks
    const QString suffixe = sombre ? QStringLiteral("_sombre") : QStringLiteral("_clair");
    w->grab().save(
        QDir(dossierCaptures).filePath(QStringLiteral("profil_") + nom + suffixe + QStringLiteral(".png")));
  }
  theme::appliquer(false);
}

QDialog* TestProfil::dialogue(const QString& nom) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && (nom.isEmpty() || d->objectName() == nom))
      return d;
  return nullptr;
}

void TestProfil::cliquer(QWidget* racine, const QString& nom) {
  auto* b = racine->findChild<QPushButton*>(nom);
  ASSERT_NE(b, nullptr) << nom.toStdString();
  b->click();
}
