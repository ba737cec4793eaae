#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrlQuery>

#include "auth/position_service.h"
#include "core/preferences_store.h"
#include "profil/autorisations_section.h"
#include "profil/profile_screen.h"
#include "profil/section_profil.h"
#include "profil_fixture.h"
#include "serveur_essai/serveur_essai.h"
#include "succursales/position_poste_service.h"
#include "ui/avis.h"

namespace {

class CetAppareil : public TestProfil {
 protected:
  void TearDown() override {
    SectionCetAppareil::setOuvreurUrl({});
    LocationService::instance().setSource({});
    PositionPosteService::instance().setReleve({});
    PositionPosteService::instance().arreter();
    TestProfil::TearDown();
  }
  QWidget* ouvrirSection() {
    ouvrir();
    SectionProfil* s = ecran->section(QStringLiteral("Cet appareil"));
    if (!s->estOuverte()) s->basculer();
    epuiserEvenements();
    return s->corps();
  }
  void attendreFin(QWidget* corps, const std::function<void()>& f) {
    QSignalSpy fin(corps, SIGNAL(operationTerminee()));
    f();
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 40000));
  }
};

TEST_F(CetAppareil, UnJetonOuvreLaCarteSansJetonAvisOrange) {
  connecter();
  QUrl ouverte;
  SectionCetAppareil::setOuvreurUrl([&](const QUrl& u) { ouverte = u; });
  QWidget* corps = ouvrirSection();
  ASSERT_NE(corps->findChild<QWidget*>(QStringLiteral("cartePositionPoste")), nullptr);
  capturer(QStringLiteral("cet_appareil"), corps);
  attendreFin(corps, [&] { corps->findChild<QPushButton*>(QStringLiteral("tuileCartePostes"))->click(); });
  ASSERT_TRUE(ouverte.isValid());
  EXPECT_TRUE(ouverte.path().endsWith(QStringLiteral("/meruva/mob/carte_positions.php")));
  const QString jeton = QUrlQuery(ouverte).queryItemValue(QStringLiteral("t"));
  EXPECT_FALSE(jeton.isEmpty());
  const auto champs = serveurEssai().requetesRecues(PositionPosteService::kCheminJeton).first();
  EXPECT_EQ(champs.champ(QStringLiteral("email")), QString::fromLatin1(kEmail));
  EXPECT_EQ(champs.champ(QStringLiteral("password")), QString::fromLatin1(kMotDePasse));

  // A refusal (the server's owner check) or an unreachable server: the orange notice, nothing opens.
  ouverte.clear();
  for (const QByteArray& corpsReponse :
       {QByteArray(R"({"status":"error","message":"non"})"), QByteArray("<html>")}) {
    serveurEssai().setComportement(PositionPosteService::kCheminJeton,
                                   {0, 200, corpsReponse, "application/json", 1});
    attendreFin(corps, [&] { corps->findChild<QPushButton*>(QStringLiteral("tuileCartePostes"))->click(); });
    EXPECT_EQ(Avis::dernier(),
              QStringLiteral("Carte indisponible : serveur injoignable, ou accès réservé au propriétaire."));
    EXPECT_FALSE(ouverte.isValid());
  }
}

TEST_F(CetAppareil, ActualiserEchoueGardeLesLignesUnAutreRoleNaQueSaPosition) {
  connecter(QStringLiteral("User"));
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("pays"), QStringLiteral("RD Congo"));
  p.setString(QStringLiteral("date_derniere_localisation"), QStringLiteral("2024-05-01 14:03:22"));
  LocationService::instance().setSource([] { return LecturePosition{}; });  // location off
  QWidget* corps = ouvrirSection();
  EXPECT_EQ(corps->findChild<QWidget*>(QStringLiteral("cartePositionPoste")), nullptr);
  EXPECT_EQ(corps->findChild<QLabel*>(QStringLiteral("lignePays"))->text(),
            QStringLiteral("🌍  Pays : RD Congo"));
  EXPECT_EQ(corps->findChild<QLabel*>(QStringLiteral("ligneEtat"))->text(),
            QStringLiteral("🗺  Province / État : non définie"));
  EXPECT_EQ(corps->findChild<QLabel*>(QStringLiteral("ligneMaj"))->text(),
            QStringLiteral("🕒  Position mise à jour : 01/05/2024 à 14:03"));
  attendreFin(corps, [&] { corps->findChild<QPushButton*>(QStringLiteral("actualiserPosition"))->click(); });
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Impossible d'actualiser la position (vérifiez GPS et connexion)."));
  EXPECT_EQ(corps->findChild<QLabel*>(QStringLiteral("lignePays"))->text(),
            QStringLiteral("🌍  Pays : RD Congo"));
  EXPECT_TRUE(corps->findChild<QPushButton*>(QStringLiteral("actualiserPosition"))->isEnabled());
}

TEST_F(CetAppareil, LInterrupteurArreteOuDemarreLesReleves) {
  connecter();
  int releves = 0;
  PositionPosteService::instance().setReleve([&releves]() -> QCoro::Task<> {
    ++releves;
    co_return;
  });
  QWidget* corps = ouvrirSection();
  auto* geo = corps->findChild<QCheckBox*>(QStringLiteral("interrupteurGeoPostes"));
  EXPECT_TRUE(geo->isChecked());  // absent counts as on
  attendreFin(corps, [&] { geo->click(); });
  EXPECT_EQ(PreferencesStore::instance().texte(QStringLiteral("geo_postes_active")), QStringLiteral("non"));
  EXPECT_FALSE(PositionPosteService::instance().demarre());
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Ce poste n'enverra plus sa position."));
  attendreFin(corps, [&] { geo->click(); });
  EXPECT_TRUE(PositionPosteService::instance().demarre());
  EXPECT_EQ(releves, 1);  // one reading at once
  EXPECT_EQ(Avis::dernier(), QStringLiteral("Ce poste enverra sa position pendant les sessions ouvertes."));
}

// The platform as a test scripts it: permission and location service change between readings.
struct PositionScriptee {
  LecturePosition::Permission permission = LecturePosition::Permission::Refusee;
  bool actif = true;
  bool illisible = false;
  int reglagesApplication = 0;
  int reglagesPosition = 0;
  int demandes = 0;
  PlateformePosition plateforme() {
    PlateformePosition p;
    p.lirePermission = [this] {
      if (illisible) throw std::runtime_error("greffon absent");
      return permission;
    };
    p.demanderPermission = [this] {
      ++demandes;
      permission = LecturePosition::Permission::Accordee;
      return permission;
    };
    p.serviceActif = [this] { return actif; };
    p.ouvrirReglagesApplication = [this] { ++reglagesApplication; };
    p.ouvrirReglagesPosition = [this] { ++reglagesPosition; };
    return p;
  }
};

class SectionAutorisations : public TestProfil {
 protected:
  void TearDown() override {
    AutorisationsSection::setPlateforme(std::nullopt);
    TestProfil::TearDown();
  }
  AutorisationsSection* montrer() {
    connecter();
    ouvrir();
    SectionProfil* s = ecran->section(QStringLiteral("Autorisations"));
    if (!s->estOuverte()) s->basculer();
    auto* a = qobject_cast<AutorisationsSection*>(s->corps());
    EXPECT_TRUE(attendreQue([&] { return !a->verification(); }));
    return a;
  }
  static QString badge(AutorisationsSection* a, const char* ligne) {
    epuiserEvenements();
    return a->findChild<QLabel*>(QStringLiteral("badgeAutorisation_") + QLatin1String(ligne))->text();
  }
  static QPushButton* bouton(AutorisationsSection* a) {
    return a->findChild<QPushButton*>(QStringLiteral("boutonAutorisation_position"));
  }
  static void agir(AutorisationsSection* a) {
    QSignalSpy fin(a, &AutorisationsSection::actionTerminee);
    bouton(a)->click();
    EXPECT_TRUE(attendreQue([&] { return !fin.isEmpty(); }));
    epuiserEvenements();
  }
  PositionScriptee script;
};

TEST_F(SectionAutorisations, LesCinqEtatsEtLeursBoutons) {
  AutorisationsSection::setPlateforme(script.plateforme());
  AutorisationsSection* a = montrer();
  // Files on a computer: nothing to grant, a note, no button.
  EXPECT_EQ(badge(a, "fichiers"), QStringLiteral("Rien à autoriser ici"));
  EXPECT_NE(a->findChild<QLabel*>(QStringLiteral("noteAutorisation_fichiers")), nullptr);
  EXPECT_EQ(a->findChild<QPushButton*>(QStringLiteral("boutonAutorisation_fichiers")), nullptr);

  EXPECT_EQ(badge(a, "position"), QStringLiteral("Pas encore accordée"));
  EXPECT_EQ(bouton(a)->text(), QStringLiteral("🔓  Autoriser"));
  capturer(QStringLiteral("autorisations"), a);
  agir(a);
  EXPECT_EQ(script.demandes, 1);
  EXPECT_EQ(badge(a, "position"), QStringLiteral("Accordée"));
  EXPECT_EQ(bouton(a), nullptr);

  // Allowed, but the device's location service is off.
  script.actif = false;
  QSignalSpy relu(a, &AutorisationsSection::relu);
  a->findChild<QToolButton*>(QStringLiteral("verifierAutorisations"))->click();
  ASSERT_FALSE(relu.isEmpty());
  EXPECT_EQ(badge(a, "position"), QStringLiteral("Accordée, mais désactivée sur l'appareil"));
  EXPECT_EQ(bouton(a)->text(), QStringLiteral("🔓  Activer"));
  agir(a);
  EXPECT_EQ(script.reglagesPosition, 1);

  // Refused for good: the settings page, and while it stays refused, the orange notice.
  script.permission = LecturePosition::Permission::RefuseeDefinitivement;
  a->findChild<QToolButton*>(QStringLiteral("verifierAutorisations"))->click();
  EXPECT_EQ(badge(a, "position"), QStringLiteral("Refusée — à rendre dans les réglages"));
  EXPECT_EQ(bouton(a)->text(), QStringLiteral("🔓  Ouvrir les réglages"));
  capturer(QStringLiteral("autorisations_refusee"), a);
  agir(a);
  EXPECT_EQ(script.reglagesApplication, 1);
  EXPECT_EQ(Avis::dernier(),
            QStringLiteral("Le système ne redemande plus : accordez-la dans la fiche de l'application, "
                           "puis revenez ici et touchez « Vérifier »."));

  // A platform that cannot read the position: to be asked.
  script.illisible = true;
  a->findChild<QToolButton*>(QStringLiteral("verifierAutorisations"))->click();
  EXPECT_EQ(badge(a, "position"), QStringLiteral("Pas encore accordée"));
}

}  // namespace
