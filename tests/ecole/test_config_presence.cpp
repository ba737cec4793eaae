#include <QCalendarWidget>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTabBar>

#include "core/taches.h"
#include "core/termes_secteur.h"
#include "presence_ecrans_fixture.h"
#include "secteurs/ecole/config_presence_ecole_screen.h"
#include "secteurs/ecole/presence_config.h"

class ConfigPresence : public TestPresenceEcrans {
 protected:
  void SetUp() override {
    TestPresenceEcrans::SetUp();
    semer("classes", {{"code", "6A"}, {"nom", "Sixième A"}});
    semer("classes", {{"code", "5B"}, {"nom", "Cinquième B"}});
    semer("anneescolaire", {{"nom", "2026-2027"}, {"iu", "AN27"}});
    semer("anneescolaire", {{"nom", "2025-2026"}, {"iu", "AN26"}, {"date_debut", "2025-09-01"}});
  }
  ConfigPresenceEcoleScreen* ouvrir(int onglet = 0) {
    auto* e = new ConfigPresenceEcoleScreen;
    nav->push(e);
    EXPECT_TRUE(attendreQue([&] { return !e->chargement(); }));
    e->choisirOnglet(onglet);
    epuiserEvenements();
    return e;
  }
  // The screen's next reload after `action`.
  void etRecharge(ConfigPresenceEcoleScreen* e, const std::function<void()>& action) {
    bool fait = false;
    auto c = QObject::connect(e, &ConfigPresenceEcoleScreen::recharge, [&] { fait = true; });
    action();
    EXPECT_TRUE(attendreQue([&] { return fait; }));
    QObject::disconnect(c);
    epuiserEvenements();
  }
  static void choisirDate(QDate d) {
    QDialog* s = attendreDialogue("selecteurDate");
    ASSERT_TRUE(s);
    s->findChild<QCalendarWidget*>("calendrier")->setSelectedDate(d);
    cliquer(s, "okDate");
    epuiserEvenements();
  }
  static QDialog* formulaire(QWidget* e, const char* bouton, const char* nom) {
    cliquer(e, bouton);
    return attendreDialogue(nom);
  }
  static QString texte(QWidget* w, const char* nom) {
    auto* l = w ? w->findChild<QLabel*>(nom) : nullptr;
    return l ? l->text() : "(absent)";
  }
  void confirmer(bool oui) {
    QDialog* q = attendreDialogue("confirmerSuppression");
    ASSERT_TRUE(q);
    cliquer(q, oui ? "oui" : "non");
  }
  RequeteHttp derniere(const QString& action) {
    const auto l = serveurEssai().requetesRecues(EcoleDataService::kEndpoint);
    for (auto it = l.crbegin(); it != l.crend(); ++it)
      if (it->valeur("action") == action) return *it;
    return {};
  }
  static QRegularExpression iu(const char* prefixe) {
    return QRegularExpression(QString("^%1\\d{12}.{4}$").arg(prefixe));
  }
};

TEST_F(ConfigPresence, JoursFeriesLocaux) {
  auto* e = ouvrir(1);
  EXPECT_EQ(texte(e->findChild<QWidget*>("vueOnglet1"), "listeVide"), "Aucun jour férié.\nAppuyez sur +.");
  capturer("config_feries_vide");
  for (const bool annuel : {true, false}) {
    QDialog* f = formulaire(e, "ajouterFerie", "formFerie");
    ASSERT_TRUE(f);
    cliquer(f, "dateFerie");
    choisirDate(annuel ? QDate(2027, 1, 1) : QDate(2026, 6, 30));
    EXPECT_EQ(enfant<QPushButton>(f, "dateFerie")->text(),
              annuel ? "Date   📅  2027-01-01" : "Date   📅  2026-06-30");
    enfant<QLineEdit>(f, "libelleFerie")->setText(annuel ? "  Nouvel an " : "Fête nationale");
    enfant<QCheckBox>(f, "reconduireFerie")->setChecked(annuel);
    if (annuel) capturer("config_form_ferie", f);
    etRecharge(e, [&] { cliquer(f, "ajouter_ferie"); });
    EXPECT_FALSE(dialogue("formFerie"));
  }
  const Rows l = lignesLocales("SELECT * FROM jours_feries ORDER BY id");
  ASSERT_EQ(l.size(), 2);
  EXPECT_TRUE(iu("FER").match(l[0].value("iu").toString()).hasMatch())
      << l[0].value("iu").toString().toStdString();
  EXPECT_NE(l[0].value("iu"), l[1].value("iu"));
  EXPECT_EQ(l[0].value("libelle"), "Nouvel an");
  EXPECT_EQ(l[0].value("annuel"), "1");
  EXPECT_EQ(l[1].value("annuel"), "0");
  for (const Row& r : l) {
    EXPECT_EQ(r.value("etat"), "no");
    EXPECT_EQ(r.value("id_enligne").toInt(), 0);
    EXPECT_EQ(r.value("status"), "0");
    EXPECT_EQ(r.value("idm"), "M1");
  }
  // Latest date first; the card does not say whether it recurs.
  const auto cartes = e->findChildren<QWidget*>("carteFerie");
  ASSERT_EQ(cartes.size(), 2);
  EXPECT_EQ(texte(cartes[0], "titreCarte"), "2027-01-01");
  // For the image: the dialog's veil fades out in real time.
  if (!qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) laisserPasserTempsReel(400);
  capturer("config_feries");

  // "Non" keeps it; "Oui" marks it deleted, never removes it.
  cliquer(cartes[0], "supprimerFerie");
  confirmer(false);
  laisserPasserTempsReel(30);  // a deletion, were one made, would be written meanwhile
  EXPECT_EQ(lignesLocales("SELECT status FROM jours_feries WHERE status='1'").size(), 0);
  etRecharge(e, [&] {
    cliquer(e->findChildren<QWidget*>("carteFerie")[0], "supprimerFerie");
    confirmer(true);
  });
  EXPECT_EQ(lignesLocales("SELECT status, etat FROM jours_feries WHERE iu=?", {l[0].value("iu")}).value(0),
            Row({{"status", "1"}, {"etat", "no"}}));
  EXPECT_EQ(e->findChildren<QWidget*>("carteFerie").size(), 1);
}

TEST_F(ConfigPresence, AnneeEtVacances) {
  auto* e = ouvrir(2);
  EXPECT_EQ(*e->anneeChoisie(), "2026-2027");  // the preference
  EXPECT_EQ(enfant<QComboBox>(e, "anneeConfig")->currentText(), "2026-2027");
  EXPECT_EQ(texte(e, "titreBornes"), "Délimitation de l'année scolaire");
  EXPECT_EQ(texte(e->findChild<QWidget*>("vueOnglet2"), "listeVide"), "Aucune période de vacances.");
  capturer("config_annee");

  // "Au" for a year without a start writes only its end.
  cliquer(e, "bornesAu");
  etRecharge(e, [&] { choisirDate(QDate(2027, 7, 2)); });
  Row an = lignesLocales("SELECT date_debut, date_fin, etat FROM anneescolaire WHERE iu='AN27'").value(0);
  EXPECT_EQ(an, Row({{"date_debut", ""}, {"date_fin", "2027-07-02"}, {"etat", "no"}}));
  cliquer(e, "bornesDu");
  etRecharge(e, [&] { choisirDate(QDate(2026, 9, 7)); });
  an = lignesLocales("SELECT date_debut, date_fin FROM anneescolaire WHERE iu='AN27'").value(0);
  EXPECT_EQ(an, Row({{"date_debut", "2026-09-07"}, {"date_fin", "2027-07-02"}}));

  // A reversed period is refused and the form stays; a one-day vacation on today is fine.
  QDialog* f = formulaire(e, "ajouterVacance", "formVacance");
  ASSERT_TRUE(f);
  EXPECT_EQ(enfant<QPushButton>(f, "finVacance")->text(), "Au   📅  2026-12-23");
  capturer("config_form_vacance", f);
  cliquer(f, "finVacance");
  choisirDate(QDate(2026, 12, 16));
  cliquer(f, "ajouter_vacance");
  EXPECT_EQ(BarreMessage::dernier(), "La date de fin précède le début.");
  EXPECT_TRUE(dialogue("formVacance"));
  cliquer(f, "finVacance");
  choisirDate(QDate(2026, 12, 17));
  enfant<QLineEdit>(f, "libelleVacance")->setText("Noël");
  etRecharge(e, [&] { cliquer(f, "ajouter_vacance"); });
  const Rows v = lignesLocales("SELECT * FROM vacances_ecole");
  ASSERT_EQ(v.size(), 1);
  EXPECT_TRUE(iu("VAC").match(v[0].value("iu").toString()).hasMatch());
  EXPECT_EQ(v[0].value("annee_scolaire"), "2026-2027");
  EXPECT_EQ(v[0].value("date_debut"), "2026-12-17");
  EXPECT_EQ(v[0].value("date_fin"), "2026-12-17");
  EXPECT_EQ(texte(e->findChild<QWidget*>("carteVacance"), "ligneCarte"), "Du 2026-12-17 au 2026-12-17");

  // The other year shows its own (none) and keeps the choice across reloads.
  enfant<QComboBox>(e, "anneeConfig")->activated(1);
  epuiserEvenements();
  EXPECT_EQ(texte(e, "titreVacances"), "Vacances de 2025-2026");
  EXPECT_FALSE(e->findChild<QWidget*>("carteVacance"));
  etRecharge(e, [&] { lancerTache(e->_recharger(), "test"); });
  EXPECT_EQ(*e->anneeChoisie(), "2025-2026");
}

TEST_F(ConfigPresence, AnneeHorsListeEtMotsUniversitaires) {
  PreferencesStore::instance().setString("annee", "2030-2031");
  PreferencesStore::instance().setString("secteur", "UNIVERSITE");
  semerLocal("vacances_ecole", {{"iu", "VACX"},
                                {"annee_scolaire", "2030-2031"},
                                {"date_debut", "2030-12-20"},
                                {"date_fin", "2031-01-03"}});
  auto* e = ouvrir(2);
  EXPECT_EQ(enfant<QComboBox>(e, "anneeConfig")->currentIndex(), -1);
  EXPECT_EQ(texte(e, "libelleAnneeConfig"), "Année académique");
  EXPECT_EQ(texte(e, "titreBornes"), "Délimitation de l'année académique");
  EXPECT_EQ(texte(e, "avisAnnee"), "Choisissez une année académique.");
  EXPECT_EQ(texte(e->findChild<QWidget*>("carteVacance"), "titreCarte"), "");  // an empty label stays empty
  EXPECT_TRUE(enfant<QPushButton>(e, "ajouterVacance")->isEnabled());
  capturer("config_annee_universite");
  cliquer(e, "bornesDu");
  choisirDate(QDate(2030, 9, 1));
  EXPECT_TRUE(
      attendreQue([] { return BarreMessage::dernier() == "Choisissez d'abord une année académique."; }));
  QDialog* f = formulaire(e, "ajouterVacance", "formVacance");
  etRecharge(e, [&] { cliquer(f, "ajouter_vacance"); });
  EXPECT_EQ(lignesLocales("SELECT iu FROM vacances_ecole WHERE annee_scolaire='2030-2031'").size(), 2);
  TermesSecteur::setSecteur({});
}

TEST_F(ConfigPresence, SansAnnee) {
  PreferencesStore::instance().setString("annee", "");
  lignesLocales("DELETE FROM anneescolaire");
  auto* e = ouvrir(2);
  EXPECT_FALSE(e->anneeChoisie());
  EXPECT_FALSE(e->findChild<QComboBox*>("anneeConfig"));
  EXPECT_EQ(texte(e, "avisAnnee"), "Choisissez une année scolaire.");
  EXPECT_FALSE(enfant<QPushButton>(e, "ajouterVacance")->isEnabled());
}

TEST_F(ConfigPresence, EnLigne) {
  enLigne(true);
  auto* e = ouvrir(1);
  QDialog* f = formulaire(e, "ajouterFerie", "formFerie");
  enfant<QLineEdit>(f, "libelleFerie")->setText("Fête du 30 juin");
  etRecharge(e, [&] { cliquer(f, "ajouter_ferie"); });
  const RequeteHttp ajout = derniere("ref_add");
  QStringList champs;
  for (const auto& [k, v] : ajout.champs) champs << k + "=" + v;
  EXPECT_EQ(champs, QStringList({"action=ref_add", "table=jours_feries", "idm=M1", "id_suc=S1", "annuel=0",
                                 "date_ferie=2026-12-17", "libelle=Fête du 30 juin"}));
  EXPECT_TRUE(lignesLocales("SELECT * FROM jours_feries").isEmpty());
  ASSERT_EQ(e->feries().size(), 1);
  const QString iuServeur = e->feries()[0].value("iu").toString();
  etRecharge(e, [&] {
    cliquer(e->findChild<QWidget*>("carteFerie"), "supprimerFerie");
    confirmer(true);
  });
  const RequeteHttp suppression = derniere("ref_delete");
  champs.clear();
  for (const auto& [k, v] : suppression.champs) champs << k + "=" + v;
  EXPECT_EQ(champs, QStringList({"action=ref_delete", "table=jours_feries", "idm=M1", "iu=" + iuServeur}));
  EXPECT_TRUE(e->feries().isEmpty());

  // A bound of the year: the table action on the server's copy of the year.
  e->choisirOnglet(2);
  cliquer(e, "bornesAu");
  etRecharge(e, [&] { choisirDate(QDate(2027, 7, 2)); });
  champs.clear();
  for (const auto& [k, v] : derniere("ref_update").champs) champs << k + "=" + v;
  EXPECT_EQ(champs, QStringList({"action=ref_update", "table=anneescolaire", "idm=M1", "iu=AN27",
                                 "date_fin=2027-07-02"}));
  EXPECT_EQ(
      lignesServeur("SELECT date_fin FROM ecole_anneescolaire WHERE iu='AN27'").value(0).value("date_fin"),
      "2027-07-02");
  EXPECT_EQ(lignesLocales("SELECT date_fin FROM anneescolaire WHERE iu='AN27'").value(0).value("date_fin"),
            "");
  e->choisirOnglet(1);

  // A failed deletion says so and reloads nothing.
  semerServeur("jours_feries", {{"iu", "FERS"}, {"date_ferie", "2026-06-30"}});
  etRecharge(e, [&] { lancerTache(e->_recharger(), "test"); });
  ComportementEssai refus;
  refus.statut = 200;
  refus.corps = R"({"status":"error","message":"Suppression refusée"})";
  refus.typeContenu = "application/json";
  serveurEssai().setComportement(EcoleDataService::kEndpoint, refus);
  bool recharge = false;
  QObject::connect(e, &ConfigPresenceEcoleScreen::recharge, [&] { recharge = true; });
  cliquer(e->findChild<QWidget*>("carteFerie"), "supprimerFerie");
  confirmer(true);
  EXPECT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Erreur : Suppression refusée"; }));
  laisserPasserTempsReel(50);  // a reload, were one started, would be signalled meanwhile
  EXPECT_FALSE(recharge);
  // A failed save keeps the form open with its values.
  QPointer<QDialog> garde = formulaire(e, "ajouterFerie", "formFerie");
  ASSERT_TRUE(garde);
  f = garde;
  enfant<QLineEdit>(f, "libelleFerie")->setText("Gardé");
  cliquer(f, "ajouter_ferie");
  EXPECT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Erreur : Suppression refusée"; }));
  ASSERT_TRUE(attendreQue([&] { return garde && enfant<QPushButton>(garde, "ajouter_ferie")->isEnabled(); }));
  EXPECT_EQ(enfant<QLineEdit>(garde, "libelleFerie")->text(), "Gardé");
  serveurEssai().effacerComportements();
}

class ProfilsPresence : public ConfigPresence {
 protected:
  QDialog* feuille(ConfigPresenceEcoleScreen* e, QWidget* carte = nullptr) {
    cliquer(carte ? carte : e, carte ? "modifierProfil" : "ajouterProfil");
    return attendreDialogue("feuilleProfil");
  }
  static QJsonObject grille(const QString& texte) { return QJsonDocument::fromJson(texte.toUtf8()).object(); }
  void choisirHeure(QDialog* f, const char* bouton, QTime attendue, QTime choisie) {
    cliquer(f, bouton);
    QDialog* h = attendreDialogue("selecteurHeure");
    ASSERT_TRUE(h);
    auto* champ = h->findChild<QTimeEdit*>("selecteurHeure_champ");
    EXPECT_EQ(champ->time(), attendue) << bouton;
    champ->setTime(choisie);
    cliquer(h, "selecteurHeure_ok");
    epuiserEvenements();
  }
};

TEST_F(ProfilsPresence, NouveauProfil) {
  auto* e = ouvrir(0);
  EXPECT_EQ(texte(e->findChild<QWidget*>("vueOnglet0"), "listeVide"),
            "Aucun profil d'horaire.\nAppuyez sur +.");
  QDialog* f = feuille(e);
  ASSERT_TRUE(f);
  EXPECT_EQ(texte(f, "titreFeuilleProfil"), "Nouveau profil");
  EXPECT_TRUE(enfant<QPushButton>(f, "porteeToutes")->isChecked());
  EXPECT_TRUE(enfant<QPushButton>(f, "vacationJour")->isChecked());
  EXPECT_EQ(texte(f, "ferme_samedi"), "Fermé");
  capturer("config_feuille_profil", f);
  cliquer(f, "enregistrerProfil");
  EXPECT_TRUE(attendreQue([] { return BarreMessage::dernier() == "Nom requis."; }));
  EXPECT_TRUE(dialogue("feuilleProfil"));

  // Classes chosen, then the scope set back to every class: none kept.
  cliquer(f, "porteeSelection");
  epuiserEvenements();
  cliquer(f, "classe_6A");
  epuiserEvenements();
  capturer("config_feuille_selection", f);
  cliquer(f, "porteeToutes");
  epuiserEvenements();
  choisirHeure(f, "debut_lundi", QTime(8, 0), QTime(7, 5));
  enfant<QCheckBox>(f, "actif_mardi")->setChecked(false);  // its times stay
  epuiserEvenements();
  EXPECT_EQ(texte(f, "ferme_mardi"), "Fermé");
  enfant<QLineEdit>(f, "nomProfil")->setText("  Matin ");
  etRecharge(e, [&] { cliquer(f, "enregistrerProfil"); });
  const Rows l = lignesLocales("SELECT * FROM horaires_classe");
  ASSERT_EQ(l.size(), 1);
  EXPECT_TRUE(iu("HOR").match(l[0].value("iu").toString()).hasMatch());
  EXPECT_EQ(l[0].value("nom"), "Matin");
  EXPECT_EQ(l[0].value("portee"), "toutes");
  EXPECT_EQ(l[0].value("classes"), "");
  EXPECT_EQ(l[0].value("vacation"), "jour");
  const QString texteGrille = l[0].value("grille").toString();
  EXPECT_TRUE(texteGrille.startsWith(
      R"({"lundi":{"actif":true,"debut":"07:05","fin":"16:00"},"mardi":{"actif":false,)"))
      << texteGrille.toStdString();
  const QJsonObject g = grille(texteGrille);
  EXPECT_EQ(g.size(), 7);
  EXPECT_EQ(g["mardi"].toObject()["debut"], "08:00");
  EXPECT_EQ(g["samedi"].toObject()["actif"], false);
  // The school calendar reads back the same week.
  const PresenceConfig cfg(l, {}, {}, {});
  EXPECT_EQ(PresenceConfig::joursActifs(cfg.profilPourClasse("6A")), QSet<int>({1, 3, 4, 5}));
  EXPECT_EQ(PresenceConfig::startMinJour(cfg.profilPourClasse("6A"), 1), 425);
  const auto cartes = e->findChildren<QWidget*>("carteProfil");
  ASSERT_EQ(cartes.size(), 1);
  EXPECT_EQ(texte(cartes[0], "ligneCarte"),
            "Toutes les classes  •  Vacation jour\nJours : lun, mer, jeu, ven");
  if (!qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) laisserPasserTempsReel(400);  // as above
  capturer("config_profils");
}

TEST_F(ProfilsPresence, ModifierUnProfil) {
  semerLocal(
      "horaires_classe",
      {{"iu", "HORA"},
       {"nom", "Soir"},
       {"portee", "selection"},
       {"classes", "6A, 5B"},
       {"vacation", "soir"},
       {"grille",
        R"({"mercredi":{"actif":true,"debut":"7h30","fin":"9"},"note":{"x":1},"lundi":{"actif":true}})"}});
  semerLocal("horaires_classe", {{"nom", "Ancien"}, {"portee", ""}, {"grille", "pas du json"}});
  // Stored before the write layer gave every row its key.
  DatabaseService::instance().rawUpdate("UPDATE horaires_classe SET iu = '' WHERE nom = 'Ancien'");
  auto* e = ouvrir(0);
  const auto cartes = e->findChildren<QWidget*>("carteProfil");
  ASSERT_EQ(cartes.size(), 2);  // by name: Ancien, Soir
  EXPECT_EQ(texte(cartes[0], "ligneCarte"), "Classes :   •  Vacation jour\nJours : —");
  EXPECT_EQ(texte(cartes[1], "ligneCarte"), "Classes : 6A, 5B  •  Vacation soir\nJours : lun, mer");

  QDialog* f = feuille(e, cartes[1]);
  ASSERT_TRUE(f);
  EXPECT_EQ(texte(f, "titreFeuilleProfil"), "Modifier le profil");
  EXPECT_TRUE(enfant<QPushButton>(f, "classe_5B")->isChecked());
  EXPECT_EQ(enfant<QPushButton>(f, "debut_mercredi")->text(), "7h30");
  EXPECT_EQ(enfant<QPushButton>(f, "debut_lundi")->text(), "08:00");  // none stored
  choisirHeure(f, "debut_mercredi", QTime(8, 0), QTime(7, 30));
  choisirHeure(f, "fin_mercredi", QTime(9, 0), QTime(12, 0));
  cliquer(f, "classe_6A");  // off: 5B remains
  epuiserEvenements();
  etRecharge(e, [&] { cliquer(f, "enregistrerProfil"); });
  Row soir = lignesLocales("SELECT * FROM horaires_classe WHERE iu='HORA'").value(0);
  EXPECT_EQ(soir.value("classes"), "5B");
  EXPECT_EQ(soir.value("etat"), "no");
  const QString texteGrille = soir.value("grille").toString();
  // Stored days first and in their order, the unknown key kept, then the added days.
  EXPECT_TRUE(texteGrille.startsWith(
      R"({"mercredi":{"actif":true,"debut":"07:30","fin":"12:00"},"note":{"x":1},"lundi":)"))
      << texteGrille.toStdString();
  EXPECT_EQ(grille(texteGrille).size(), 8);

  // A profile without iu is saved as a new row; its empty scope opens with neither chip chosen.
  f = feuille(e, e->findChildren<QWidget*>("carteProfil")[0]);
  EXPECT_FALSE(enfant<QPushButton>(f, "porteeToutes")->isChecked());
  EXPECT_FALSE(enfant<QPushButton>(f, "porteeSelection")->isChecked());
  EXPECT_EQ(texte(f, "ferme_samedi"), "Fermé");
  etRecharge(e, [&] { cliquer(f, "enregistrerProfil"); });
  const Rows anciens =
      lignesLocales("SELECT iu, portee, classes FROM horaires_classe WHERE nom='Ancien' ORDER BY id");
  ASSERT_EQ(anciens.size(), 2);
  EXPECT_EQ(anciens[0].value("iu"), "");
  EXPECT_TRUE(iu("HOR").match(anciens[1].value("iu").toString()).hasMatch());
  EXPECT_EQ(anciens[1].value("portee"), "");
  EXPECT_EQ(anciens[1].value("classes"), "");
}

TEST(ProfilsPresenceHeures, DepartDuSelecteur) {
  struct {
    QString valeur;
    QTime attendue;
  } cas[] = {{"07:45", QTime(7, 45)}, {"7h30", QTime(8, 0)},  {"9", QTime(9, 0)},
             {"x:15", QTime(8, 15)},  {"10:y", QTime(10, 0)}, {"25:00", QTime(8, 0)}};
  for (const auto& c : cas)
    EXPECT_EQ(ConfigPresenceEcoleScreen::heureDepart(c.valeur), c.attendue) << c.valeur.toStdString();
  EXPECT_TRUE(ConfigPresenceEcoleScreen::_decodeGrille("[1]").isEmpty());
  const auto g = ConfigPresenceEcoleScreen::_decodeGrille(R"({"b":{"actif":true},"a":3,"c":{}})");
  ASSERT_EQ(g.size(), 2);
  EXPECT_EQ(g[0].first, "b");
  EXPECT_EQ(g[1].first, "c");
}

TEST_F(ConfigPresence, ChargementEnEchec) {
  enLigne(true);
  ComportementEssai panne;
  panne.statut = 500;
  serveurEssai().setComportement(EcoleDataService::kEndpoint, panne);
  auto* e = ouvrir(1);
  EXPECT_EQ(BarreMessage::dernier(), "Erreur de chargement : HTTP 500");
  EXPECT_TRUE(e->feries().isEmpty());
  EXPECT_EQ(texte(e->findChild<QWidget*>("vueOnglet1"), "listeVide"), "Aucun jour férié.\nAppuyez sur +.");
  serveurEssai().effacerComportements();
}
