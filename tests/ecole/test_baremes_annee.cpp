/*
 * Drives the screen that applies one fee scale to a whole year or to a single class. The tests
 * choose a year or class, wait for the lines to load, type amounts, press the apply button and
 * accept the confirmation, then check the message shown and the rows written to
 * inscriptions_ecole. Loading and writing are asynchronous, so a test must wait for chargement()
 * or application() to turn false before it reads the screen. The amounts already paid are summed
 * after a write to show that they did not move.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/serveur_client_suivi.h"
#include "core/termes_secteur.h"
#include "secteurs/ecole/baremes_frais_annee.h"
#include "secteurs/ecole/inscription_ecole_service.h"
#include "structure_support.h"
#include "support/fixtures.h"
#include "ui/barre_message.h"

using IESB = InscriptionEcoleService;

// Past years 2024-2025 and 2023-2024 beside the current one, a catalogue of two fees.
class BaremesAnnee : public TestStructureEcole {
 protected:
  void SetUp() override {
    TestStructureEcole::SetUp();
    // Seeded from oldest to newest, whereas the screen has to list them newest first.
    for (const char* a : {"2023-2024", "2024-2025", "2026-2027"})
      semer("anneescolaire", {{"nom", a}, {"code", a}});
    // LAB is seeded before ASS, yet the screen lists ASS first, so the order of the lines does not
    // come from the order of insertion.
    semer("fraisAutres", {{"code", "LAB"}, {"nom", "Laboratoire"}, {"montant", 15000.0}, {"devise", "FC"}});
    semer("fraisAutres", {{"code", "ASS"}, {"nom", "Assurance"}, {"montant", 12.5}, {"devise", "USD"}});
  }
  void TearDown() override {
    TermesSecteur::setSecteur(QString());  // the words are process-wide
    TestStructureEcole::TearDown();
  }
  // Writes the row directly, without going through the service, so a test can store any scale
  // text, even "no". The iu joins pupil and year, which keeps it distinct when one pupil is
  // enrolled in several years.
  void inscrire(const QString& m, const QString& annee, const QString& classe, const QString& bareme = {},
                double paye = 0) {
    semer("inscriptions_ecole", {{"iu", "INS" + m + annee},
                                 {"matricule", m},
                                 {"nom_complet", m},
                                 {"annee_scolaire", annee},
                                 {"classe", classe},
                                 {"statut", "inscrit"},
                                 {"montant_paye", paye},
                                 {"frais_detail", bareme}});
  }
  BaremesFraisAnneeScreen* ouvrirBaremes() {
    auto* e = new BaremesFraisAnneeScreen;
    _nav->push(e);
    // Both conditions are needed before the lines can be read: the screen is ready and no load is
    // running.
    EXPECT_TRUE(attendreQue([e] { return e->pret() && !e->chargement(); }));
    return e;
  }
  // The pointer to member selects the column to read, so the same helper gives the codes or the
  // amounts of the lines in screen order.
  static QStringList champs(const BaremesFraisAnneeScreen* e,
                            QLineEdit* BaremesFraisAnneeScreen::_LigneBareme::*c) {
    QStringList t;
    for (const auto& l : e->lignes()) t << (l.*c)->text();
    return t;
  }
  // Runs the apply button through its confirmation; gives the confirmation's text.
  QString appliquer(BaremesFraisAnneeScreen* e) {
    e->findChild<QPushButton*>("appliquerBareme")->click();
    QDialog* d = nullptr;
    // Gives an empty text when the confirmation does not appear, so the caller's check on the text
    // fails instead of the code using a null dialog.
    if (!attendreQue([&] { return (d = dialogue("confirmerBareme")) != nullptr; })) return {};
    // Read before "oui" is clicked, because the dialog closes on the answer. The text is the
    // second label of the dialog.
    const QString texte = d->findChildren<QLabel*>().at(1)->text();
    d->findChild<QPushButton*>("oui")->click();
    // Lets the click take effect first; otherwise the wait below could see application() still
    // false before the write had begun.
    epuiserEvenements();
    EXPECT_TRUE(attendreQue([e] { return !e->application(); }));
    return texte;
  }
};

// Without any stored scale the lines are "FRSC" then the catalogue; the typed amounts become the
// written scale: comma decimals read, dotted thousands and unticked or code-less lines left out.
TEST_F(BaremesAnnee, LignesDuCatalogueEtLectureDesMontants) {
  for (int i = 0; i < 3; ++i) inscrire(QString("P%1").arg(i), "2024-2025", "C1", {}, 40);
  // A preference that differs from the expected default, to show that the screen does not take its
  // year from it.
  PreferencesStore::instance().setString("annee", "2023-2024");
  auto* e = ouvrirBaremes();
  EXPECT_EQ(e->annees(), QStringList({"2026-2027", "2024-2025", "2023-2024"}));
  EXPECT_EQ(e->annee(), "2026-2027");  // the greatest name, whatever the current year
  e->choisirAnnee("2024-2025");
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  using L = BaremesFraisAnneeScreen::_LigneBareme;
  EXPECT_EQ(champs(e, &L::code), QStringList({"FRSC", "ASS", "LAB"}));
  // "FRSC" has no amount in the catalogue, so its field starts empty, and it will not be written
  // unless someone fills it.
  EXPECT_EQ(champs(e, &L::montant), QStringList({"", "12.5", "15000.0"}));
  EXPECT_EQ(e->findChild<QLabel*>("comptesBareme")->text(),
            "3 inscription(s) concernée(s) — 0 avec un barème déjà enregistré.");

  // Only the catalogue lines filled: "FRSC" stays out.
  e->lignes().at(2).montant->setText("1500,50");
  const QString texte = appliquer(e);
  EXPECT_EQ(
      texte,
      "2 frais seront enregistrés comme barème de toute l'année scolaire 2024-2025.\n\n3 inscription(s) "
      "concernée(s), dont 0 ayant déjà un barème.\n\nLes barèmes existants seront REMPLACÉS.\n\nLes montants "
      "déjà PAYÉS ne sont jamais modifiés.");
  EXPECT_EQ(BarreMessage::dernier(), "Barème appliqué à 3 inscription(s).");
  const Rows ecrit =
      IESB::decoderBareme(lignesLocales("SELECT frais_detail FROM inscriptions_ecole WHERE matricule='P0'")
                              .value(0)
                              .value("frais_detail")
                              .toString());
  ASSERT_EQ(ecrit.size(), 2);
  EXPECT_EQ(ecrit.at(0),
            Row({{"code", "ASS"}, {"libelle", "Assurance"}, {"montant", 12.5}, {"devise", "USD"}}));
  EXPECT_EQ(ecrit.at(1).value("montant").toDouble(), 1500.5);
  // Three enrolments with 40 paid each: the sum is still 120 after the scale was written.
  EXPECT_EQ(
      lignesLocales("SELECT SUM(montant_paye) s FROM inscriptions_ecole").value(0).value("s").toDouble(),
      120);
  // Reloaded from what was stored.
  EXPECT_EQ(champs(e, &L::code), QStringList({"ASS", "LAB"}));
  EXPECT_EQ(champs(e, &L::montant), QStringList({"12.5", "1500.5"}));
  EXPECT_EQ(e->findChild<QLabel*>("comptesBareme")->text(),
            "3 inscription(s) concernée(s) — 3 avec un barème déjà enregistré.");

  // The rules of a written line, case by case.
  struct Cas {
    bool inclus;
    const char *code, *libelle, *montant;
    std::optional<double> ecrit;
    const char* libelleEcrit;
  };
  // Zero is an amount and is written, while an empty field drops its line. Codes, labels and
  // amounts are trimmed (" E " gives "E", " 7 " gives 7), and a blank label is replaced by the
  // code, as for C.
  const std::vector<Cas> cas{{true, "A", "Alpha", "1500,50", 1500.5, "Alpha"},
                             {true, "B", "", "1.500.000", std::nullopt, ""},
                             {true, "C", "  ", "0", 0.0, "C"},
                             {false, "D", "Delta", "10", std::nullopt, ""},
                             {true, " ", "Vide", "10", std::nullopt, ""},
                             {true, " E ", " Écho ", " 7 ", 7.0, "Écho"},
                             {true, "F", "Foxtrot", "", std::nullopt, ""}};
  // From the last to the first, since removing a line shifts the index of those after it.
  for (int i = int(e->lignes().size()) - 1; i >= 0; --i) e->retirerLigne(i);
  for (const Cas& c : cas) {
    e->ajouterLigne();
    // Fetched again on each turn, as adding a line may move the ones already in the list.
    const L& l = e->lignes().last();
    l.inclus->setChecked(c.inclus);
    l.code->setText(c.code);
    l.libelle->setText(QString::fromUtf8(c.libelle));
    l.montant->setText(c.montant);
  }
  const Rows b = e->bareme();
  QStringList codes;
  for (const Row& r : b) codes << r.value("code").toString();
  EXPECT_EQ(codes, QStringList({"A", "C", "E"}));
  EXPECT_EQ(b.at(1).value("libelle").toString(), "C");
  EXPECT_EQ(b.at(1).value("montant").toDouble(), 0.0);
  EXPECT_EQ(b.at(2).value("libelle").toString(), "Écho");
}

// Complete only: 40 enrolments of which 25 have a scale; 15 written, the others and the paid amounts
// kept. With a class, only the enrolments stored under that class code count; refusals before writing.
TEST_F(BaremesAnnee, CompleterSansEcraserEtClasse) {
  const QString ancien =
      IESB::encoderBareme({{{"code", "LAB"}, {"libelle", "Labo"}, {"montant", 9.0}, {"devise", "USD"}}});
  // P00 to P24 hold the old scale; from P25 on, odd numbers hold "no" and even ones nothing, and
  // both must count as having no scale. The first 30 are in C1, the last 10 under the name "6e A".
  // Each has paid 10, hence the 400 checked below.
  for (int i = 0; i < 40; ++i)
    inscrire(QString("P%1").arg(i, 2, 10, QLatin1Char('0')), "2024-2025", i < 30 ? "C1" : "6e A",
             i < 25 ? ancien : (i % 2 ? QString("no") : QString()), 10);
  auto* e = ouvrirBaremes();
  e->choisirAnnee("2024-2025");
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  using L = BaremesFraisAnneeScreen::_LigneBareme;
  EXPECT_EQ(champs(e, &L::code), QStringList({"LAB"}));  // the first stored scale
  EXPECT_EQ(champs(e, &L::montant), QStringList({"9.0"}));
  // Unticked, the box limits the write to the 15 enrolments without a scale, though the
  // confirmation still announces all 40 as concerned.
  e->ecraser()->setChecked(false);
  e->lignes().at(0).montant->setText("11");
  const QString texte = appliquer(e);
  EXPECT_TRUE(texte.contains("40 inscription(s) concernée(s), dont 25 ayant déjà un barème."))
      << texte.toStdString();
  EXPECT_TRUE(texte.contains("Les barèmes existants seront conservés."));
  EXPECT_EQ(BarreMessage::dernier(), "Barème appliqué à 15 inscription(s).");
  // Compared as whole text, so the 25 old scales must be unchanged to the last character, still at
  // 9.0 and not 11.
  EXPECT_EQ(lignesLocales("SELECT COUNT(*) n FROM inscriptions_ecole WHERE frais_detail=?", {ancien})
                .value(0)
                .value("n")
                .toInt(),
            25);
  EXPECT_EQ(
      lignesLocales("SELECT SUM(montant_paye) s FROM inscriptions_ecole").value(0).value("s").toDouble(),
      400);

  // One class: counted and written under its code only ("6e A" is a name, not the code C2).
  e->choisirClasse("C2");
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  EXPECT_EQ(e->cibles(), 0);
  e->choisirClasse("C1");
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  EXPECT_EQ(e->cibles(), 30);
  // All 30 enrolments of C1 have a scale by now, 25 old and 5 just written, so with the box
  // unticked this write would touch none.
  e->ecraser()->setChecked(true);
  e->lignes().at(0).montant->setText("12");
  EXPECT_TRUE(appliquer(e).startsWith("1 frais seront enregistrés comme barème de 2024-2025 — C1."));
  EXPECT_EQ(BarreMessage::dernier(), "Barème appliqué à 30 inscription(s).");

  for (int i = int(e->lignes().size()) - 1; i >= 0; --i) e->retirerLigne(i);
  e->findChild<QPushButton*>("appliquerBareme")->click();
  // Gives a confirmation the chance to open, so that its absence below means something: the
  // refusal comes before any dialog.
  epuiserEvenements();
  EXPECT_EQ(BarreMessage::dernier(), "Aucune ligne valide : renseignez au moins un montant.");
  EXPECT_EQ(dialogue("confirmerBareme"), nullptr);
}

// No year: nothing loaded, zero counts, and the refusal in the sector's words.
TEST_F(BaremesAnnee, SansAnneeEnregistree) {
  // The years are no longer live once their status is 1, so the screen finds none to choose from.
  DatabaseService::instance().execute("UPDATE anneescolaire SET status=1");
  // The sector changes the wording: "année académique" where a school reads "année scolaire".
  PreferencesStore::instance().setString("secteur", "UNIVERSITE");
  auto* e = ouvrirBaremes();
  EXPECT_TRUE(e->annees().isEmpty());
  EXPECT_TRUE(e->lignes().isEmpty());
  EXPECT_EQ(e->findChild<QLabel*>("comptesBareme")->text(),
            "0 inscription(s) concernée(s) — 0 avec un barème déjà enregistré.");
  e->findChild<QPushButton*>("appliquerBareme")->click();
  epuiserEvenements();
  // The missing year is reported first, although there is no valid line either.
  EXPECT_EQ(BarreMessage::dernier(), "Choisissez une année académique.");
}

// Online: a class chosen while the year's load is still on its way shows the class's lines, not the
// year's that arrive last; a refused write says so and keeps the lines.
TEST_F(BaremesAnnee, EnLigneSeuleLaDerniereLectureCompte) {
  enLigne(true);
  // The two classes hold different codes, so the line on screen tells which read was kept: CLA for
  // the class C1, ANN for a pupil outside it.
  inscrire("P1", "2026-2027", "C1",
           IESB::encoderBareme(
               {{{"code", "CLA"}, {"libelle", "De la classe"}, {"montant", 1.0}, {"devise", ""}}}));
  inscrire(
      "P0", "2026-2027", "C9",
      IESB::encoderBareme({{{"code", "ANN"}, {"libelle", "De l'année"}, {"montant", 2.0}, {"devise", ""}}}));
  ServeurEssai* s = &serveurEssai();
  // The interceptor only delays: returning nullopt leaves the normal reply to the test server. The
  // class's read, sent second, can thus be answered before the year's.
  s->setIntercepteur([s](const RequeteHttp& r) -> std::optional<ReponseHttp> {
    // The whole year's read comes back late.
    if (r.valeur("action") == "get_inscriptions" && r.valeur("classe").isEmpty()) s->http().patienter(400);
    return std::nullopt;
  });
  // Not opened through ouvrirBaremes(), which waits for the load to end; the class has to be
  // chosen while that load is still running.
  auto* e = new BaremesFraisAnneeScreen;
  _nav->push(e);
  ASSERT_TRUE(attendreQue([e] { return e->chargement(); }));
  e->choisirClasse("C1");
  ASSERT_TRUE(attendreQue([s] { return s->requetesRecues(EcoleDataService::kEndpoint).size() >= 3; }));
  // Without this wait the checks could pass merely because the late reply had not arrived yet.
  ASSERT_TRUE(attendreQue([] { return serveurClientSuivi::requetesEnCours() == 0; }));  // the year's read too
  ASSERT_TRUE(attendreQue([e] { return !e->chargement(); }));
  using L = BaremesFraisAnneeScreen::_LigneBareme;
  EXPECT_EQ(champs(e, &L::code), QStringList({"CLA"}));
  // One enrolment in C1; the late read of the whole year would have made it 2.
  EXPECT_EQ(e->cibles(), 1);
  s->setIntercepteur(nullptr);

  // The failure serves a single request: the second write below succeeds with no change to the
  // server's behaviour.
  s->setComportement(EcoleDataService::kEndpoint, {0, 500, "panne", "text/plain", 1});
  appliquer(e);
  EXPECT_TRUE(BarreMessage::dernier().startsWith("Erreur : ")) << BarreMessage::dernier().toStdString();
  EXPECT_EQ(champs(e, &L::code), QStringList({"CLA"}));
  // Online the count is the server's `touches`.
  appliquer(e);
  EXPECT_EQ(BarreMessage::dernier(), "Barème appliqué à 1 inscription(s).");
}

TEST_F(BaremesAnnee, Captures) {
  // The skip leaves the test at once, so nothing is seeded or drawn in an ordinary run.
  if (qEnvironmentVariable("MERUVA_CAPTURES").isEmpty()) GTEST_SKIP() << "sans MERUVA_CAPTURES";
  semer("sections", {{"code", "SEC"}, {"nom", "Secondaire"}});
  inscrire("P1", "2026-2027", "C1");
  ouvrirBaremes();
  epuiserEvenements();
  capturer(_nav, "baremes_annee");
}
