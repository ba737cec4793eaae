#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "captures_succursales.h"
#include "core/serveur_client_suivi.h"
#include "fixture_postes.h"
#include "serveur_essai/endpoint_postes.h"
#include "succursales/app_update_service.h"
#include "succursales/maj_vues.h"
#include "succursales/mise_a_jour_bandeau.h"
#include "succursales/mise_a_jour_pictos.h"
#include "succursales/mise_a_jour_section.h"
#include "ui/surcouche.h"

namespace {

TEST(MajBandeauPlace, LargeurBordsEtLimitesDuGlisser) {
  struct Cas {
    QSize fenetre;
    std::optional<QPoint> position;
    QRect attendu;
  };
  const QList<Cas> cas = {
      {{200, 600}, std::nullopt, {8, 438, 184, 50}},
      {{1000, 700}, std::nullopt, {350, 538, 300, 50}},
      // Dragged past the edges: 4 from the left and the top, 60 above the bottom at most.
      {{1000, 700}, QPoint(-80, -300), {4, 4, 300, 50}},
      {{1000, 700}, QPoint(5000, 5000), {696, 640, 300, 50}},
      {{200, 600}, QPoint(50, 100), {12, 100, 184, 50}},
      // Too short for both limits: the top one wins.
      {{400, 40}, std::nullopt, {50, 4, 300, 50}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.fenetre.width()).arg(c.fenetre.height()).toStdString());
    EXPECT_EQ(MajBandeauVue::placement(c.fenetre, 0, 0, c.position, 50), c.attendu);
  }
  EXPECT_EQ(MajBandeauVue::placement({1000, 700}, 30, 20, std::nullopt, 50).y(), 518);
  EXPECT_EQ(MajBandeauVue::placement({1000, 700}, 30, 20, QPoint(0, 0), 50).y(), 34);
}

VersionDistante versionMv(qint64 build, bool obligatoire = false) {
  VersionDistante v;
  v.version = QStringLiteral("2.%1").arg(build);
  v.build = build;
  v.url = QStringLiteral("http://127.0.0.1/x.exe");
  v.taille = 31457280;
  v.notes = QStringLiteral(
      "  Paiements mobiles plus rapides, nouvelles étiquettes de prix, corrections dans les "
      "rapports de caisse et l'import des produits depuis un classeur.  ");
  v.obligatoire = obligatoire;
  return v;
}

class MajVues : public TestPostes {
 protected:
  void SetUp() override {
    TestPostes::SetUp();
    raccorderVuesMaj();
    ouvrirBasePrete();
    s().reinitialiser();
    s().setInfoLocale({"2.100", "100", ""});
  }
  void TearDown() override {
    MiseAJourSection::forcerMagasin(std::nullopt);
    s().reinitialiser();
    TestPostes::TearDown();
  }
  AppUpdateService& s() { return AppUpdateService::instance(); }
  QJsonObject publier(qint64 build, const QString& canal = "stable", const QString& date = {}) {
    QJsonObject o{
        {"version", QStringLiteral("2.%1").arg(build)},
        {"build", build},
        {"url", serveurEssai().adresse() + "/meruva/app/maj/" + AppUpdateService::_nomPaquet(build)},
        {"taille", 2048},
        {"sha256", installeursEssai::empreinte(2048)},
        {"notes", " Corrections "},
        {"canal", canal},
        {"date", date}};
    installeursEssai::publierVersion(serveurEssai(), o);
    return o;
  }
  template <typename T = QWidget>
  T* dans(QWidget* w, const QString& nom) {
    return w->findChild<T*>(nom);
  }
  QString texte(QWidget* w, const QString& nom) {
    auto* l = dans<QLabel>(w, nom);
    return l ? l->text() : QString();
  }
  QString etat(QWidget* w) {
    auto* l = dans<QLabel>(w, "ligneEtatMaj");
    return l ? l->property("etat").toString() : QString();
  }
  MiseAJourSection* ouvrirSection() {
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* section = new MiseAJourSection(page);
    l->addWidget(section);
    l->addStretch();
    Navigateur::racine()->push(page);
    epuiserEvenements();
    return section;
  }
};

TEST_F(MajVues, LeBandeauSeGlisseEtResteDansLaFenetre) {
  auto* f = new QWidget;
  f->resize(400, 600);
  auto* b = new MajBandeauVue(false, f);
  MajBandeau offre;
  offre.phase = MajPhase::proposition;
  offre.distante = versionMv(120);
  b->afficher(offre);
  f->show();
  epuiserEvenements();
  EXPECT_EQ(b->geometry().topLeft(), QPoint(50, 438));
  EXPECT_EQ(b->width(), 300);

  const auto glisser = [&](QPoint de) {
    const QPoint centre = b->rect().center();
    QTest::mousePress(b, Qt::LeftButton, {}, centre);
    QMouseEvent deplacement(QEvent::MouseMove, QPointF(centre + de), b->mapToGlobal(QPointF(centre + de)),
                            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b, &deplacement);
    QTest::mouseRelease(b, Qt::LeftButton, {}, centre + de);
  };
  glisser({-1000, -1000});
  EXPECT_EQ(b->geometry().topLeft(), QPoint(4, 4));
  glisser({2000, 2000});
  EXPECT_EQ(b->geometry().topLeft(), QPoint(96, 540));
  // A narrower window keeps the dragged card inside.
  f->resize(200, 600);
  epuiserEvenements();
  EXPECT_EQ(b->geometry(), QRect(12, 540, 184, b->height()));
  // Hidden and shown again: a new card at the default place.
  delete b;
  b = new MajBandeauVue(false, f);
  b->afficher(offre);
  epuiserEvenements();
  EXPECT_EQ(b->geometry().topLeft(), QPoint(8, 438));
  delete f;
}

TEST_F(MajVues, ChaquePhaseDuBandeauASonContenu) {
  ouvrirFenetre();
  fenetre->resize(520, 640);
  auto* b = new MajBandeauVue(false);
  Surcouche::racine()->inserer(b, Surcouche::Place::Libre);
  struct Cas {
    QString nom;
    MajBandeau etat;
    QString titre;
    QStringList boutons;
    QStringList absents;
  };
  const auto faire = [](MajPhase phase, std::optional<VersionDistante> v, bool obligatoire = false,
                        QString message = {}, std::optional<double> progression = {}, bool play = false) {
    MajBandeau m;
    m.phase = phase;
    m.distante = v;
    m.obligatoire = obligatoire;
    m.message = message;
    m.progression = progression;
    m.play = play;
    return m;
  };
  const QList<Cas> cas = {
      {"proposition_requise",
       faire(MajPhase::proposition, versionMv(120, true), true),
       "Nouvelle version 2.120 disponible · 30 Mo",
       {"boutonPlusTardMaj", "boutonActionMaj"},
       {"boutonAnnulerMaj", "boutonHorsPlayMaj"}},
      {"proposition_magasin",
       faire(MajPhase::proposition, versionMv(120), false, {}, {}, true),
       "Nouvelle version 2.120 disponible · 30 Mo",
       {"boutonPlusTardMaj", "boutonHorsPlayMaj", "boutonPlayStoreMaj"},
       {"boutonActionMaj", "requiseBandeauMaj"}},
      {"telechargement",
       faire(MajPhase::telechargement, versionMv(120), false, "42 % · 12.6 Mo / 30.0 Mo", 0.42),
       "Téléchargement de la version 2.120",
       {"boutonAnnulerMaj"},
       {"boutonPlusTardMaj", "boutonActionMaj"}},
      {"verification",
       faire(MajPhase::verification, versionMv(120), false, "Vérification du fichier…"),
       "Vérification de la version 2.120…",
       {},
       {"boutonAnnulerMaj", "boutonPlusTardMaj"}},
      {"pret",
       faire(MajPhase::pret, versionMv(120)),
       "Version 2.120 téléchargée",
       {"boutonPlusTardMaj", "boutonActionMaj"},
       {"boutonAnnulerMaj"}},
      {"info",
       faire(MajPhase::info, std::nullopt, false, "Votre application est déjà à jour (version 2.100)."),
       "Votre application est déjà à jour (version 2.100).",
       {"boutonFermerMaj"},
       {"boutonPlusTardMaj"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom.toStdString());
    b->afficher(c.etat);
    epuiserEvenements();
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(texte(b, "titreBandeauMaj"), c.titre);
    for (const QString& n : c.boutons) EXPECT_NE(dans<QAbstractButton>(b, n), nullptr) << n.toStdString();
    for (const QString& n : c.absents) EXPECT_EQ(dans<QAbstractButton>(b, n), nullptr) << n.toStdString();
    capturerSuccursales("bandeau_maj_" + c.nom, fenetre);
  }
  // The mandatory offer says so and still can be put off; its notes fit in two lines.
  b->afficher(cas[0].etat);
  epuiserEvenements();
  EXPECT_EQ(texte(b, "requiseBandeauMaj"), "Mise à jour requise.");
  EXPECT_EQ(dans(b, "notesBandeauMaj")->height(),
            dans(b, "notesBandeauMaj")->fontMetrics().lineSpacing() * 2);
  // Progress moves in place; the share unknown makes the bar turn.
  b->afficher(cas[2].etat);
  auto* barre = dans<QProgressBar>(b, "progressionMaj");
  EXPECT_EQ(barre->value(), 420);
  b->afficher(faire(MajPhase::telechargement, versionMv(120), false, "3.0 Mo téléchargés"));
  EXPECT_EQ(dans<QProgressBar>(b, "progressionMaj"), barre);
  EXPECT_EQ(barre->maximum(), 0);
  EXPECT_EQ(texte(b, "messageBandeauMaj"), "3.0 Mo téléchargés");
  // Without a version the actions that need one are off.
  b->afficher(faire(MajPhase::proposition, std::nullopt));
  EXPECT_FALSE(dans<QPushButton>(b, "boutonActionMaj")->isEnabled());
  EXPECT_TRUE(dans<QPushButton>(b, "boutonPlusTardMaj")->isEnabled());
  b->afficher(std::nullopt);
  EXPECT_FALSE(b->isVisible());
}

TEST_F(MajVues, PlusTardSurUneOffreRequiseLaMetDeCote) {
  ouvrirFenetre();
  s().proposer(versionMv(120, true), true);
  QWidget* b = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (b = fenetre->findChild<MajBandeauVue*>("MajBandeau")); }));
  epuiserEvenements();
  EXPECT_EQ(b->width(), 300);
  EXPECT_EQ(texte(b, "requiseBandeauMaj"), "Mise à jour requise.");
  QTest::mouseClick(dans<QPushButton>(b, "boutonPlusTardMaj"), Qt::LeftButton);
  EXPECT_FALSE(s().bandeau().has_value());
  EXPECT_EQ(PreferencesStore::instance().getInt("maj_reportee_build").value_or(0), 120);
}

TEST_F(MajVues, LaSectionSuitChaqueVerification) {
  ouvrirFenetre();
  MiseAJourSection* m = ouvrirSection();
  EXPECT_EQ(texte(m, "versionInstallee"), "Version installée : 2.100 (build 100)");
  EXPECT_EQ(etat(m), "aucun");
  EXPECT_EQ(texte(m, "ligneEtatMaj"), "Appuyez sur « Vérifier » pour interroger le serveur.");
  EXPECT_EQ(dans(m, "ligneMagasin"), nullptr);
  EXPECT_EQ(dans(m, "boutonPlayStoreSection"), nullptr);
  EXPECT_EQ(dans(m, "boutonMettreAJour"), nullptr);
  EXPECT_EQ(texte(m, "derniereVerification"),
            "contrôle automatique en arrière-plan toutes les 6 h avec internet.");
  capturerSuccursales("section_maj_initiale", m);

  publier(120, "stable", "2026-03-01");
  serveurEssai().setComportement(AppUpdateService::kChemin, {.delaiMs = 300, .fois = 1});
  QTest::mouseClick(dans<QPushButton>(m, "boutonVerifierMaj"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return etat(m) == "enCours"; }));
  EXPECT_EQ(etat(m), "enCours");
  EXPECT_EQ(texte(m, "ligneEtatMaj"), "Interrogation du serveur…");
  EXPECT_FALSE(dans<QPushButton>(m, "boutonVerifierMaj")->isEnabled());
  capturerSuccursales("section_maj_en_cours", m);
  ASSERT_TRUE(attendreQue([&] { return etat(m) == "disponible"; }));
  EXPECT_EQ(texte(m, "ligneEtatMaj"), "Nouvelle version 2.120 (build 120) · 0.0 Mo · 2026-03-01");
  EXPECT_EQ(texte(m, "notesMaj"), "Corrections");
  EXPECT_EQ(dans<QPushButton>(m, "boutonMettreAJour")->text(), "⤓  Mettre à jour");
  EXPECT_EQ(
      texte(m, "derniereVerification"),
      "Dernière vérification : 02/03/2026 09:00 · contrôle automatique en arrière-plan toutes les 6 h avec "
      "internet.");
  capturerSuccursales("section_maj_disponible", m);

  // Its installer already on disk and intact: the button says so and installs without downloading.
  QFile paquet(AppUpdateService::_dossierMaj() + "/" + AppUpdateService::_nomPaquet(120));
  ASSERT_TRUE(paquet.open(QIODevice::WriteOnly));
  paquet.write(installeursEssai::octets(0, 2048));
  paquet.close();
  QTest::mouseClick(dans<QPushButton>(m, "boutonVerifierMaj"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] {
    auto* b = dans<QPushButton>(m, "boutonMettreAJour");
    return b && b->text().contains("Installer (déjà téléchargée)");
  }));
  s().setConfirmation([](const VersionDistante&) { return false; });
  QTest::mouseClick(dans<QPushButton>(m, "boutonMettreAJour"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return s().bandeau() && s().bandeau()->phase == MajPhase::info; }));
  EXPECT_EQ(s().bandeau()->message, "Installation reportée. Le fichier est conservé.");
  s()._cacherBandeau();

  // The server gone: unreachable, even though the service remembers the earlier answer.
  serveurEssai().setComportement(AppUpdateService::kChemin, {.statut = 500, .corps = "panne"});
  serveurEssai().setComportement(AppUpdateService::kCheminManifeste, {.statut = 500, .corps = "panne"});
  QTest::mouseClick(dans<QPushButton>(m, "boutonVerifierMaj"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return etat(m) == "injoignable"; }));
  EXPECT_TRUE(s().derniereVersion.has_value());
  EXPECT_EQ(texte(m, "ligneEtatMaj"), "Serveur injoignable. Vérifiez la connexion internet et réessayez.");
  EXPECT_EQ(dans(m, "boutonMettreAJour"), nullptr);
  capturerSuccursales("section_maj_injoignable", m);
  serveurEssai().effacerComportements();

  s().setInfoLocale({"2.120", "120", ""});
  QTest::mouseClick(dans<QPushButton>(m, "boutonVerifierMaj"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return etat(m) == "aJour"; }));
  EXPECT_EQ(texte(m, "ligneEtatMaj"), "Votre application est à jour.");
  capturerSuccursales("section_maj_a_jour", m);

  // A check that ends after the screen closed is dropped.
  serveurEssai().setComportement(AppUpdateService::kChemin, {.delaiMs = 300, .fois = 1});
  QTest::mouseClick(dans<QPushButton>(m, "boutonVerifierMaj"), Qt::LeftButton);
  Navigateur::racine()->back();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The answer comes to a page already gone.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));
  epuiserEvenements();
}

TEST_F(MajVues, LHistoriqueMarqueLaVersionInstalleeEtLesBetas) {
  ouvrirFenetre();
  fenetre->resize(720, 600);
  publier(90, "stable", "2025-11-20");
  publier(100, "stable", "2026-01-15");
  publier(130, "beta", "2026-03-01");
  MiseAJourSection* m = ouvrirSection();
  QTest::mouseClick(dans<QPushButton>(m, "boutonHistoriqueMaj"), Qt::LeftButton);
  QDialog* feuille = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (feuille = fenetre->findChild<QDialog*>("FeuilleHistoriqueMaj")); }));
  epuiserEvenements();
  QStringList titres;
  QList<PictoMaj::Sorte> pictos;
  for (QWidget* r : feuille->findChildren<QWidget*>("ligneVersion")) {
    titres << texte(r, "titreVersion");
    pictos << r->findChild<PictoMaj*>("pictoVersion")->sorte();
  }
  EXPECT_EQ(titres,
            (QStringList{"2.130 (build 130) · beta", "2.100 (build 100) · installée", "2.90 (build 90)"}));
  EXPECT_EQ(pictos, (QList<PictoMaj::Sorte>{PictoMaj::Sorte::Nouveau, PictoMaj::Sorte::Coche,
                                            PictoMaj::Sorte::Historique}));
  EXPECT_EQ(dans(feuille, "videHistoriqueMaj"), nullptr);
  capturerSuccursales("historique_maj", feuille);
  feuille->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  // Unreachable: the title and the empty-list sentence only.
  serveurEssai().setComportement(AppUpdateService::kChemin, {.statut = 200, .corps = "<html>"});
  QTest::mouseClick(dans<QPushButton>(m, "boutonHistoriqueMaj"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return (feuille = fenetre->findChild<QDialog*>("FeuilleHistoriqueMaj")); }));
  EXPECT_EQ(texte(feuille, "videHistoriqueMaj"), "Aucune version publiée (ou serveur injoignable).");
  EXPECT_TRUE(feuille->findChildren<QWidget*>("ligneVersion").isEmpty());
  capturerSuccursales("historique_maj_vide", feuille);
}

TEST_F(MajVues, LaVarianteMagasinNApparaitQueSurReponseForcee) {
  MiseAJourSection::forcerMagasin(std::pair{true, true});
  ouvrirFenetre();
  publier(120);
  MiseAJourSection* m = ouvrirSection();
  EXPECT_TRUE(texte(m, "ligneMagasin").startsWith("Installée depuis Google Play"));
  EXPECT_NE(dans(m, "boutonPlayStoreSection"), nullptr);
  QTest::mouseClick(dans<QPushButton>(m, "boutonVerifierMaj"), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return etat(m) == "disponible"; }));
  EXPECT_EQ(dans<QPushButton>(m, "boutonMettreAJour")->text(), "⤓  Mettre à jour…");
  capturerSuccursales("section_maj_magasin", m);
}

}  // namespace
