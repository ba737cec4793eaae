#include <QPushButton>
#include <QTest>

#include "core/database_service.h"
#include "core/executor.h"
#include "profil/section_fidelite.h"
#include "reglages_fixture.h"
#include "support/ecran_essai.h"
#include "ui/erreur_champ.h"

namespace {

const QString kEnregistre =
    QStringLiteral(" enregistré pour toute l'entreprise. Les autres postes l'appliqueront dans la minute.");

class Fidelite : public TestReglagesEntreprise {
 protected:
  SectionFidelite* ouvrirFidelite(const QString& role = QStringLiteral("Admin"),
                                  const std::function<void()>& avant = {}) {
    return ouvrirSection<SectionFidelite>(QStringLiteral("Fidélité des clients"), role, [avant] {
      PreferencesStore::instance().setString(QStringLiteral("fidelite_client"), QStringLiteral("oui"));
      if (avant) avant();
    });
  }
  // Runs a save and waits for its end.
  void attendreFin(SectionFidelite* s, const std::function<void()>& action) {
    QSignalSpy fin(s, &SectionFidelite::termine);
    action();
    ASSERT_TRUE(attendreQue([&] { return !fin.isEmpty(); }, 30000));
  }
  void taper(QLineEdit* e, const QString& texte) {
    e->setFocus();
    QTest::keyClicks(e, texte);
  }
  QStringList envoisFid() {
    QStringList l;
    for (const auto& r : serveurEssai().requetesRecues(kFidReglages)) {
      QStringList champs;
      for (const auto& [k, v] : r.champs)
        if (k != QLatin1String("action") && k != QLatin1String("idm") && k != QLatin1String("id"))
          champs << k + QLatin1Char('=') + v;
      l << champs.join(QLatin1Char('&'));
    }
    return l;
  }
};

TEST_F(Fidelite, LeMaitreCacheToutEtEnregistrePourLEntreprise) {
  auto* s = ouvrirSection<SectionFidelite>(QStringLiteral("Fidélité des clients"));
  ASSERT_NE(s, nullptr);
  auto* carte = w<QWidget>(QStringLiteral("carteParametresFidelite"));
  EXPECT_FALSE(carte->isVisible());
  capturerSection(QStringLiteral("fidelite_off"));
  attendreFin(s, [&] { w(QStringLiteral("interrupteur_fidelite_client"))->click(); });
  EXPECT_TRUE(carte->isVisible());
  EXPECT_FALSE(w<QWidget>(QStringLiteral("carteValeurPoints"))->isVisible());
  EXPECT_EQ(pref(QStringLiteral("fidelite_client")), QStringLiteral("oui"));
  const auto n = noticeProfil::derniere();
  EXPECT_EQ(n.texte, QStringLiteral("Fidélité clients activée") + kEnregistre);
  EXPECT_EQ(n.ton, Ton::Succes);
  EXPECT_EQ(n.dureeMs, 5000);
  capturerSection(QStringLiteral("fidelite"));
}

// Points on the invoice total are the firm's rule: the switch saves it for every till, as the others do.
TEST_F(Fidelite, LeCalculSurLeTotalDeLaFactureVautPourLEntreprise) {
  auto* s = ouvrirFidelite();
  ASSERT_NE(s, nullptr);
  const QString nom = QStringLiteral("interrupteur_ne_pas_considerer_point_par_produit");
  attendreFin(s, [&] { w(nom)->click(); });
  EXPECT_EQ(pref(QStringLiteral("ne_pas_considerer_point_par_produit")), QStringLiteral("oui"));
  EXPECT_EQ(noticeProfil::derniere().texte,
            QStringLiteral("Calcul des points sur le total de la facture") + kEnregistre);
  attendreFin(s, [&] { w(nom)->click(); });
  EXPECT_EQ(envoisFid(), (QStringList{QStringLiteral("ne_pas_considerer_point_par_produit=oui"),
                                      QStringLiteral("ne_pas_considerer_point_par_produit=non")}));
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Calcul des points par produit") + kEnregistre);
}

TEST_F(Fidelite, LesPairesSEnregistrentAuFilDeLaFrappe) {
  auto* s = ouvrirFidelite(QStringLiteral("Admin"), [] {
    PreferencesStore::instance().setString(QStringLiteral("montant_points"), QStringLiteral("1000"));
  });
  ASSERT_NE(s, nullptr);
  auto* pts = s->champ(QStringLiteral("points_fidelite"));
  pts->selectAll();
  QTest::keyClick(pts, Qt::Key_Backspace);  // the field empty: nothing saved
  laisserPasserTempsReel(100);              // a save, were one started, would reach the stand-in meanwhile
  EXPECT_TRUE(serveurEssai().requetesRecues(kFidReglages).isEmpty());
  attendreFin(s, [&] { taper(pts, QStringLiteral("5")); });
  EXPECT_EQ(envoisFid(), QStringList{QStringLiteral("points_fidelite=5&montant_points=1000")});
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Cumul des points de fidélité") + kEnregistre);
  EXPECT_EQ(w<QLabel>(QStringLiteral("equivalencePoints"))->text(),
            QStringLiteral("Équivalence: 5 point(s) = 1000 USD"));

  // The spending pair's points empty: typing its amount saves nothing, whatever the earning pair holds.
  auto* ptsU = s->champ(QStringLiteral("points_fidelite_utilisation"));
  ptsU->clear();
  taper(s->champ(QStringLiteral("montant_points_utilisation")), QStringLiteral("250"));
  laisserPasserTempsReel(150);  // a save, were one started, would reach the stand-in meanwhile
  EXPECT_EQ(envoisFid().size(), 1);
  // The save icon on an incomplete pair asks for both fields.
  attendreFin(s, [&] { w<QToolButton>(QStringLiteral("sauver_points_fidelite_utilisation"))->click(); });
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Veuillez remplir tous les champs"));
  // Validity: an empty text is stored too.
  s->champ(QStringLiteral("nombre_jour_point"))->clear();
  attendreFin(s, [&] { w<QToolButton>(QStringLiteral("sauver_nombre_jour_point"))->click(); });
  EXPECT_TRUE(PreferencesStore::instance().containsKey(QStringLiteral("nombre_jour_point")));
  EXPECT_EQ(pref(QStringLiteral("nombre_jour_point")), QString());
}

TEST_F(Fidelite, UnUtilisateurEnregistreSurLePosteSeulement) {
  auto* s = ouvrirFidelite(QStringLiteral("User"), [] {
    PreferencesStore::instance().setString(QStringLiteral("fidelite_recompense_active"),
                                           QStringLiteral("oui"));
  });
  ASSERT_NE(s, nullptr);
  for (const char* nom :
       {"interrupteur_fidelite_reseau", "interrupteur_fidelite_recompense", "interrupteur_fid_recomp_repete",
        "interrupteur_fid_plafond_actif", "interrupteur_fid_code_exige"})
    EXPECT_FALSE(w(QLatin1String(nom))->isEnabled()) << nom;
  EXPECT_FALSE(w<QPushButton>(QStringLiteral("boutonEnregistrerBareme"))->isEnabled());
  capturerSection(QStringLiteral("fidelite_user"));
  s->champ(QStringLiteral("nombre_jour_point"))->setText(QStringLiteral("30"));
  attendreFin(s, [&] { w<QToolButton>(QStringLiteral("sauver_nombre_jour_point"))->click(); });
  EXPECT_EQ(pref(QStringLiteral("nombre_jour_point")), QStringLiteral("30"));
  const auto n = noticeProfil::derniere();
  EXPECT_EQ(n.texte, QStringLiteral(
                         "Durée de validité des points enregistré. Enregistré sur ce poste seulement : seul "
                         "l'administrateur applique un réglage à tous les postes."));
  EXPECT_EQ(n.ton, Ton::Attention);
  EXPECT_TRUE(serveurEssai().requetesRecues(kFidReglages).isEmpty());
}

TEST_F(Fidelite, BaremePlafondEtSeuilRefusentAvantDEnregistrer) {
  auto* s = ouvrirFidelite(QStringLiteral("Admin"), [] {
    reglerPreferences(
        {"fidelite_recompense_active=oui", "fidelite_reseau_active=oui", "fid_plafond_actif=oui"});
  });
  ASSERT_NE(s, nullptr);
  capturerSection(QStringLiteral("fidelite_parrainee"));
  const QString rang = QStringLiteral(
      "Le rang récompensé doit être un nombre entier d'au moins 1 (10 pour « au 10e achat »).");
  const QString pct = QStringLiteral("La réduction doit être un pourcentage entre 1 et 100.");
  struct {
    const char* rang;
    const char* pct;
    const char* min;
    QString refus;  // empty: saved
    const char* minStocke;
  } const cas[] = {
      {"10", "0", "", pct, ""},
      {"10", "101", "", pct, ""},
      {"2.5", "10", "", rang, ""},
      {"10", "10", "-1",
       QStringLiteral(
           "Le montant minimum doit être un nombre positif, ou vide. — Montant minimum : un montant "
           "ne peut pas être négatif."),
       ""},
      {"4", "0,5", "", {}, "0.0"},
      {"3", "10", "5000", {}, "5000.0"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.rang) + " " + c.pct + " " + c.min);
    s->champ(QStringLiteral("fid_recomp_rang"))->setText(QLatin1String(c.rang));
    s->champ(QStringLiteral("fid_recomp_pct"))->setText(QLatin1String(c.pct));
    s->champ(QStringLiteral("fid_recomp_min"))->setText(QLatin1String(c.min));
    pref(QStringLiteral("fid_recomp_pct"));
    const QString avant = pref(QStringLiteral("fid_recomp_pct"));
    attendreFin(s, [&] { w<QPushButton>(QStringLiteral("boutonEnregistrerBareme"))->click(); });
    if (!c.refus.isEmpty()) {
      EXPECT_EQ(noticeProfil::derniere().texte, c.refus);
      EXPECT_EQ(noticeProfil::derniere().ton, Ton::Attention);
      EXPECT_EQ(pref(QStringLiteral("fid_recomp_pct")), avant);
      continue;
    }
    EXPECT_EQ(pref(QStringLiteral("fid_recomp_pct")), QLatin1String(c.pct));
    EXPECT_EQ(pref(QStringLiteral("fid_recomp_rang")), QLatin1String(c.rang));
    EXPECT_EQ(pref(QStringLiteral("fid_recomp_min")), QLatin1String(c.minStocke));
    EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Barème de la récompense") + kEnregistre);
  }
  struct {
    const char* champ;
    const char* texte;
    const char* refus;
  } const bornes[] = {{"fid_plafond_pct", "150", "La part maximale doit être entre 1 et 100."},
                      {"fid_plafond_pct", "100", nullptr},
                      {"fid_seuil_mini", "-2", "Le seuil doit être 0 ou un nombre positif."},
                      {"fid_seuil_mini", "0", nullptr}};
  for (const auto& b : bornes) {
    SCOPED_TRACE(std::string(b.champ) + " " + b.texte);
    const QString cle = QLatin1String(b.champ);
    s->champ(cle)->setText(QLatin1String(b.texte));
    attendreFin(s, [&] { w<QToolButton>(QStringLiteral("sauver_") + cle)->click(); });
    if (b.refus) {
      EXPECT_EQ(noticeProfil::derniere().texte, QString::fromUtf8(b.refus));
      EXPECT_EQ(noticeProfil::derniere().dureeMs, 4000);
      EXPECT_NE(pref(cle), QLatin1String(b.texte));
    } else {
      EXPECT_EQ(pref(cle), QLatin1String(b.texte));
    }
  }
}

// Every amount of the scheme goes through the one reader: refused under its field with its name, the
// same words in the notice, nothing saved.
TEST_F(Fidelite, LesMontantsRefusesNommentLeurChampEtRienNeSEnregistre) {
  auto* s = ouvrirFidelite(QStringLiteral("Admin"), [] {
    reglerPreferences({"fidelite_recompense_active=oui", "montant_points=1000", "fid_valeur_point=1",
                       "fid_recomp_min=50.0"});
  });
  ASSERT_NE(s, nullptr);
  s->champ(QStringLiteral("points_fidelite"))->setText(QStringLiteral("5"));
  s->champ(QStringLiteral("fid_devise_point"))->setText(QStringLiteral("USD"));
  s->champ(QStringLiteral("fid_recomp_rang"))->setText(QStringLiteral("10"));
  s->champ(QStringLiteral("fid_recomp_pct"))->setText(QStringLiteral("10"));
  s->champ(QStringLiteral("fid_recomp_devise"))->setText(QStringLiteral("USD"));
  struct {
    const char* cle;
    const char* libelle;
    const char* bouton;
    const char* texte;  // the words the notice is known by, before the reason
  } const champs[] = {{"montant_points", "Montant", "sauver_montant_points", nullptr},
                      {"fid_valeur_point", "1 point vaut", "sauver_fid_valeur_point",
                       "La valeur d'un point doit être un nombre positif."},
                      {"fid_recomp_min", "Montant minimum", "boutonEnregistrerBareme",
                       "Le montant minimum doit être un nombre positif, ou vide."}};
  const std::pair<const char*, QString> saisies[] = {
      {"abc", QStringLiteral("« abc » n'est pas un nombre.")},
      {"-1", QStringLiteral("un montant ne peut pas être négatif.")},
      {"0,001", QStringLiteral("deux décimales au plus.")}};
  for (const auto& c : champs) {
    const QString cle = QLatin1String(c.cle);
    const QString avant = pref(cle);
    for (const auto& [saisi, raison] : saisies) {
      SCOPED_TRACE(std::string(c.cle) + " " + saisi);
      s->champ(cle)->setText(QLatin1String(saisi));
      attendreFin(s, [&] { w<QAbstractButton>(QLatin1String(c.bouton))->click(); });
      const QString refus = QLatin1String(c.libelle) + QStringLiteral(" : ") + raison;
      ASSERT_TRUE(erreurChamp::etiquette(s->champ(cle)));
      EXPECT_EQ(erreurChamp::etiquette(s->champ(cle))->text(), refus);
      EXPECT_EQ(noticeProfil::derniere().texte,
                c.texte ? QString::fromUtf8(c.texte) + QString::fromUtf8(" — ") + refus : refus);
      EXPECT_EQ(pref(cle), avant);
    }
  }
  EXPECT_TRUE(serveurEssai().requetesRecues(kFidReglages).isEmpty());
}

// The points of a rate are a number above zero: "-5" and "abc" are refused under their field and
// nothing is kept or sent.
TEST_F(Fidelite, LesPointsDUnBaremeSontUnNombrePositif) {
  auto* s = ouvrirFidelite(QStringLiteral("Admin"), [] {
    reglerPreferences({"points_fidelite=2", "montant_points=1000"});
  });
  ASSERT_NE(s, nullptr);
  for (const auto& [saisi, refus] : {std::pair{"-5", "Nbre de pts : une quantité ne peut pas être négative."},
                                     std::pair{"abc", "Nbre de pts : « abc » n'est pas un nombre."}}) {
    SCOPED_TRACE(saisi);
    s->champ(QStringLiteral("points_fidelite"))->setText(QString::fromUtf8(saisi));
    attendreFin(s, [&] { w<QToolButton>(QStringLiteral("sauver_points_fidelite"))->click(); });
    ASSERT_TRUE(erreurChamp::etiquette(s->champ(QStringLiteral("points_fidelite"))));
    EXPECT_EQ(erreurChamp::etiquette(s->champ(QStringLiteral("points_fidelite")))->text(),
              QString::fromUtf8(refus));
    EXPECT_EQ(pref(QStringLiteral("points_fidelite")), QStringLiteral("2"));
  }
  EXPECT_TRUE(serveurEssai().requetesRecues(kFidReglages).isEmpty());
}

TEST_F(Fidelite, LesOptionsRefuseesReviennentEtLaRecompenseInviteAuBareme) {
  auto* s = ouvrirFidelite();
  ASSERT_NE(s, nullptr);
  serveurEssai().setComportement(kOptions, {0, 200, R"({"status":"error","message":"Option réservée."})",
                                            QByteArrayLiteral("application/json"), 1});
  attendreFin(s, [&] { w(QStringLiteral("interrupteur_fidelite_reseau"))->click(); });
  EXPECT_FALSE(w(QStringLiteral("interrupteur_fidelite_reseau"))->isChecked());
  EXPECT_TRUE(w<QWidget>(QStringLiteral("carteParametresFidelite"))->isVisible());
  EXPECT_FALSE(w<QWidget>(QStringLiteral("carteValeurPoints"))->isVisible());
  EXPECT_EQ(noticeProfil::derniere().texte,
            QStringLiteral("Option réservée.\nL'interrupteur a été remis comme avant."));
  EXPECT_EQ(noticeProfil::derniere().ton, Ton::Refus);

  attendreFin(s, [&] { w(QStringLiteral("interrupteur_fidelite_recompense"))->click(); });
  EXPECT_TRUE(w<QWidget>(QStringLiteral("carteBaremeRecompense"))->isVisible());
  EXPECT_EQ(noticeProfil::derniere().texte,
            QStringLiteral("Récompense activée. Réglez le barème juste en dessous : "
                           "sans pourcentage, rien ne sera accordé."));
  EXPECT_EQ(noticeProfil::derniere().dureeMs, 6000);
  capturerSection(QStringLiteral("fidelite_recompense"));
}

TEST_F(Fidelite, PointsParProduitSurToutesLesSuccursales) {
  auto* s = ouvrirFidelite(QStringLiteral("User"));
  ASSERT_NE(s, nullptr);
  DatabaseService::instance().transaction([&](Executor& e) {
    for (int i = 0; i < 130; ++i)
      e.rawInsert(QStringLiteral("INSERT INTO produits (produit, idm, id_suc, status, point, etat) "
                                 "VALUES ('P', ?, ?, ?, 1, 'yes')"),
                  {idm, i % 2 ? QStringLiteral("S1") : QStringLiteral("S2"), i < 120 ? 0 : 1});
  });
  auto* champ = w<QLineEdit>(QStringLiteral("champPointsProduit"));
  for (const char* refus : {"2.5", "abc"}) {
    champ->setText(QLatin1String(refus));
    cliquer(ecran, QStringLiteral("boutonAppliquerPoints"));
    EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("Le nombre de points doit être supérieur à 0"))
        << refus;
  }
  champ->setText(QStringLiteral("3"));
  cliquer(ecran, QStringLiteral("boutonAppliquerPoints"));
  EXPECT_EQ(noticeProfil::derniere().texte, QStringLiteral("120 produits mis à jour avec 3 points"));
  EXPECT_EQ(champ->text(), QString());
  const Rows r = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT COUNT(*) AS n FROM produits WHERE point = 3 AND etat = 'no' AND status = 0"));
  EXPECT_EQ(r.first().value(QStringLiteral("n")).toInt(), 120);

  PreferencesStore::instance().setString(QStringLiteral("internet_only"), QStringLiteral("oui"));
  champ->setText(QStringLiteral("4"));
  w<QToolButton>(QStringLiteral("sauver_points_produit"))->click();
  EXPECT_EQ(noticeProfil::derniere().texte, SectionFidelite::kMessageInternetSeul);
  EXPECT_EQ(DatabaseService::instance()
                .rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM produits WHERE point = 4"))
                .first()
                .value(QStringLiteral("n"))
                .toInt(),
            0);
}

}  // namespace
