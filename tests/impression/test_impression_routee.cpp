/*
 * Checks where ImpressionRoutee::layoutPdf() sends a document and in which page format it has it
 * built. The usage and the printer chosen for it decide between the driver, the raw label script,
 * the print dialog and the on-screen viewer, with the dialog as fallback when a printer refuses.
 * Constructeur records the builder calls, while SpoolImpression and ScriptEssai record what came
 * out at each end. The printer choices and the print service are shared state, so the fixture sets
 * them up and clears them around each test.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QJsonObject>
#include <QLabel>

#include "impression/blocs_pdf.h"
#include "impression/impression_routee.h"
#include "impression/imprimantes_choisies.h"
#include "script_essai.h"
#include "support/fixtures.h"
#include "support/spool_impression.h"
#include "ui/navigateur.h"

namespace {
// The returned function keeps a pointer to this object, so the object must outlive the print. It
// notes each call and format before it may throw, so a failed build is counted too.
struct Constructeur {
  int appels = 0;
  bool echoue = false;
  std::vector<FormatPdf> formats;
  ConstructeurPdf fonction() {
    return [this](FormatPdf f) -> QCoro::Task<QByteArray> {
      ++appels;
      formats.push_back(f);
      if (echoue) throw std::runtime_error("mise en page impossible");
      // A roll with an open height has no page length to lay out on, so an A4 page is used in its
      // place; the format asked for is already recorded.
      DocumentPdf doc(f.hauteurOuverte() ? FormatPdf::a4() : f);
      doc.ajouter<TextePdf>(QStringLiteral("Reçu n° %1").arg(appels));
      co_return doc.produire();
    };
  }
};

// An empty name clears the choice for that usage.
void choisir(UsageImpression u, const QString& nom) {
  if (u == UsageImpression::recu) ImprimantesChoisies::choisirRecu(nom);
  if (u == UsageImpression::document) ImprimantesChoisies::choisirDocument(nom);
  if (u == UsageImpression::etiquette) ImprimantesChoisies::choisirEtiquette(nom);
}

class ImpressionRouteeTest : public TestDonnees {
 protected:
  void SetUp() override {
    TestDonnees::SetUp();
    spool = SpoolImpression::installer();
  }
  void TearDown() override {
    // Choices outlive a test, so all three usages are cleared, or a later test would start with a
    // printer already set.
    for (auto u : {UsageImpression::recu, UsageImpression::document, UsageImpression::etiquette})
      choisir(u, {});
    ServiceImpression::definir(nullptr);
    TestDonnees::TearDown();
  }
  std::shared_ptr<SpoolImpression> spool;
};

const FormatPdf kRouleau = FormatPdf::rouleau(58 * kPointsParMm, 4);

TEST_F(ImpressionRouteeTest, ChoixDuCheminEtDuFormat) {
  // The four places a document can end up; each case must reach exactly one of them.
  enum class Fin { spool, dialogue, script, lecteur };
  struct Cas {
    const char* titre;
    UsageImpression usage;
    QString imprimante;
    FormatPdf formatAppelant;
    FormatPdf formatAttendu;
    Fin fin;
    bool refuse = false;
    bool scriptDitNon = false;
  };
  const FormatPdf e4030 = FormatPdf::etiquette(40, 30);
  // The format given to the builder depends on the printer as well as the caller. Documents take
  // the page named by the printer, so A3 asked of "Bureau" becomes A4. Labels take the size in the
  // name, if there is one. Receipts keep the caller's format, except that a roll of fixed height
  // bound for the viewer gets height 0, which means open.
  const std::vector<Cas> cas{
      {"reçu sans imprimante : le lecteur, une page à sa longueur", UsageImpression::recu, "",
       kRouleau.avecMarge(0), kRouleau.avecMarge(0), Fin::lecteur},
      {"reçu de 114 mm sans imprimante : le lecteur, hauteur ouverte", UsageImpression::recu, "",
       FormatPdf{kRouleau.largeur, 114 * kPointsParMm}, FormatPdf{kRouleau.largeur, 0}, Fin::lecteur},
      {"bon A4 sur l'imprimante des reçus, sans imprimante : dialogue", UsageImpression::recu, "",
       FormatPdf::a4(), FormatPdf::a4(), Fin::dialogue},
      {"reçu direct : format de l'appelant", UsageImpression::recu, "BrivexPrinter R-58mm", kRouleau,
       kRouleau, Fin::spool},
      {"document D-A5", UsageImpression::document, "BrivexPrinter D-A5", kRouleau, FormatPdf::a5(),
       Fin::spool},
      {"document A3", UsageImpression::document, "Bureau A3 couleur", FormatPdf::a5(), FormatPdf::a3(),
       Fin::spool},
      {"document sinon A4", UsageImpression::document, "Bureau", FormatPdf::a3(), FormatPdf::a4(),
       Fin::spool},
      {"étiquette sans taille : pilote, format de l'appelant", UsageImpression::etiquette, "Étiqueteuse",
       kRouleau, kRouleau, Fin::spool},
      {"étiquette avec taille : flux brut", UsageImpression::etiquette, "BrivexPrinter E-40x30mm", kRouleau,
       e4030, Fin::script},
      {"flux brut refusé : pilote", UsageImpression::etiquette, "BrivexPrinter E-40x30mm", kRouleau, e4030,
       Fin::spool, false, true},
      {"imprimante qui refuse : dialogue avec les mêmes octets", UsageImpression::document, "Bureau",
       FormatPdf::a5(), FormatPdf::a4(), Fin::dialogue, true},
      {"ipp:// sans hôte : dialogue", UsageImpression::recu, "ipp:///ipp/print", kRouleau, kRouleau,
       Fin::dialogue},
  };
  // The viewer is opened as a page on the root navigator, so one must be in place before the first
  // case runs.
  Navigateur nav;
  Navigateur::setRacine(&nav);
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    // A new spool for each case, so that the counts below concern that case alone.
    spool = SpoolImpression::installer();
    // Viewer pages stay on the stack from one case to the next, so depth is compared with its
    // value just before the print.
    const int profondeur = nav.profondeur();
    ScriptEssai script([&](const LancementScript&) {
      return std::optional<QByteArray>(c.scriptDitNon ? R"({"ok":false,"erreur":"non"})" : R"({"ok":true})");
    });
    choisir(c.usage, c.imprimante);
    if (c.refuse) spool->refusent.insert(c.imprimante);
    Constructeur b;
    EXPECT_TRUE(attendre(ImpressionRoutee::layoutPdf(b.fonction(), c.usage, {.format = c.formatAppelant})));
    // One call even when the first route fails: the fallback reuses the bytes already built.
    ASSERT_EQ(b.appels, 1);
    EXPECT_EQ(b.formats[0].largeur, c.formatAttendu.largeur);
    EXPECT_EQ(b.formats[0].hauteur, c.formatAttendu.hauteur);
    EXPECT_EQ(b.formats[0].margeGauche, c.formatAttendu.margeGauche);
    EXPECT_EQ(b.formats[0].margeBas, c.formatAttendu.margeBas);
    EXPECT_EQ(spool->travaux().size(), c.fin == Fin::spool ? 1u : 0u);
    EXPECT_EQ(spool->dialogues.size(), c.fin == Fin::dialogue ? 1u : 0u);
    EXPECT_EQ(spool->apercus.size(), c.fin == Fin::lecteur ? 1u : 0u);
    EXPECT_EQ(nav.profondeur(), profondeur + (c.fin == Fin::lecteur ? 1 : 0));
    if (c.fin == Fin::lecteur) {
      EXPECT_EQ(spool->apercus[0].nomTache, "Document");
      EXPECT_EQ(nombrePagesPdf(spool->apercus[0].pdf), 1);
      // The viewer (a stand-in page here) opened on the written file.
      QString chemin;
      // The path is taken from the label after its nine-character prefix "chemin : ".
      for (auto* l : nav.courant()->findChildren<QLabel*>())
        if (l->text().startsWith("chemin : ")) chemin = l->text().mid(9);
      QFile f(chemin);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << chemin.toStdString();
      EXPECT_EQ(f.readAll(), spool->apercus[0].pdf);
      // The written file must not be readable by the group or by other users.
      EXPECT_EQ(f.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    }
    // The script is started for a label printer with a size in its name, including the case where
    // it answers no and the driver takes over.
    EXPECT_EQ(script.lancements.size(),
              c.usage == UsageImpression::etiquette && c.imprimante.contains("E-") ? 1u : 0u);
    if (c.fin == Fin::dialogue) {
      EXPECT_EQ(spool->dialogues[0].nomTache, "Document");
    }
    if (c.fin == Fin::spool) {
      const auto t = spool->travaux()[0];
      EXPECT_EQ(t["imprimante"].toString(), c.imprimante);
      EXPECT_EQ(t["tache"].toString(), "Document");
      EXPECT_DOUBLE_EQ(t["largeur"].toDouble(), c.formatAttendu.largeur);
      EXPECT_EQ(t["pages"].toInt(), 1);
    }
    if (c.fin == Fin::script) {
      // ESC @, the reset that opens a raw stream.
      EXPECT_TRUE(script.brut.startsWith("\x1B\x40"));
    }
    choisir(c.usage, {});
  }
  // nav is local to this test, so the static root must let go of it before it is destroyed.
  Navigateur::setRacine(nullptr);
}

TEST_F(ImpressionRouteeTest, LeDialogueDeSecoursNeRefaitPasLeDocument) {
  choisir(UsageImpression::document, "Bureau");
  spool->refusent.insert("Bureau");
  spool->dialogueRepond = SpoolImpression::Dialogue::annule;
  Constructeur b;
  // A cancelled dialog gives false, not an exception. The dialog still receives the caller's job
  // name and the A4 format worked out from the printer.
  EXPECT_FALSE(attendre(
      ImpressionRoutee::layoutPdf(b.fonction(), UsageImpression::document, {.nom = "Facture FAC-9"})));
  EXPECT_EQ(b.appels, 1);
  ASSERT_EQ(spool->dialogues.size(), 1u);
  EXPECT_EQ(spool->dialogues[0].nomTache, "Facture FAC-9");
  EXPECT_EQ(spool->dialogues[0].format.largeur, FormatPdf::a4().largeur);
  EXPECT_EQ(nombrePagesPdf(spool->dialogues[0].pdf), 1);
}

TEST_F(ImpressionRouteeTest, ErreursRemonteesAuDialogue) {
  // Raw path throws, the driver refuses, the dialog fails: the raw error goes up.
  choisir(UsageImpression::etiquette, "BrivexPrinter E-40x30mm");
  ScriptEssai script;
  spool->refusent.insert("BrivexPrinter E-40x30mm");
  spool->dialogueRepond = SpoolImpression::Dialogue::leve;
  // The raster step fails before the script is started, which is why no launch is recorded. Each
  // later route fails as well, and the first real error is the one reported.
  spool->rasterEchoue = true;
  Constructeur b;
  try {
    attendre(ImpressionRoutee::layoutPdf(b.fonction(), UsageImpression::etiquette));
    FAIL() << "l'erreur devait remonter";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Rastérisation impossible.");
  }
  EXPECT_TRUE(script.lancements.empty());

  // Nothing failed earlier: the dialog's own error.
  choisir(UsageImpression::document, "Bureau");
  // A refusal by the printer is not an error in itself, so here the dialog's failure is the first
  // one. The dialog still throws, as set above.
  spool->refusent.insert("Bureau");
  Constructeur b2;
  try {
    attendre(ImpressionRoutee::layoutPdf(b2.fonction(), UsageImpression::document));
    FAIL() << "l'erreur devait remonter";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Le dialogue d'impression a échoué.");
  }
}

TEST_F(ImpressionRouteeTest, TicketProtegePendantLImpression) {
  const TicketAProteger t{"F7", "FAC-12", "Mbuyi", "2024-05-10 09:00"};
  struct Cas {
    const char* titre;
    QString imprimante;
    SpoolImpression::Dialogue dialogue;
    bool constructeurEchoue;
    bool resultat;
    bool resteEnAttente;
  };
  const std::vector<Cas> cas{
      {"imprimé directement", "Caisse", SpoolImpression::Dialogue::imprime, false, true, false},
      {"dialogue annulé", "", SpoolImpression::Dialogue::annule, false, false, false},
      {"constructeur en échec", "Caisse", SpoolImpression::Dialogue::imprime, true, false, true},
      {"dialogue en échec", "", SpoolImpression::Dialogue::leve, false, false, true},
  };
  // The ticket is put on hold before the document is built and taken off once the print ends, even
  // by a cancelled dialog. It stays on hold only when an exception comes out.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.titre);
    // The failing cases leave the ticket on hold, so it is removed first; otherwise the check made
    // during building could pass because of the case before.
    attendre(retirerTicketEnAttente("F7"));
    choisir(UsageImpression::recu, c.imprimante);
    spool->dialogueRepond = c.dialogue;
    bool poseAuMoment = false;
    ConstructeurPdf b = [&](FormatPdf f) -> QCoro::Task<QByteArray> {
      // Read from inside the builder, the one moment that shows the ticket was stored before
      // layout began.
      poseAuMoment = (co_await ticketEnAttente("F7")).has_value();
      if (c.constructeurEchoue) throw std::runtime_error("mise en page impossible");
      DocumentPdf doc(FormatPdf::a4());
      doc.ajouter<TextePdf>(QStringLiteral("Reçu"));
      co_return doc.produire();
    };
    bool resultat = false;
    bool leve = false;
    try {
      resultat = attendre(
          // A full page: with no receipt printer it goes to the print dialog (a roll to the viewer).
          ImpressionRoutee::layoutPdf(b, UsageImpression::recu, {.format = FormatPdf::a4(), .proteger = t}));
    } catch (const std::exception&) {
      leve = true;
    }
    EXPECT_TRUE(poseAuMoment);
    EXPECT_EQ(resultat, c.resultat);
    // In these cases an exception and a ticket still on hold go together, so one column serves for
    // both checks.
    EXPECT_EQ(leve, c.resteEnAttente);
    EXPECT_EQ(attendre(ticketEnAttente("F7")).has_value(), c.resteEnAttente);
  }
}

TEST(FormatPage, LuDansLeNom) {
  struct Cas {
    QString nom;
    QString attendu;
  };
  // "D-A5" is looked for before "A3", so "D-A5 A3" gives A5. Matching is case-sensitive, and a
  // name that matches nothing, or is empty, gives A4.
  for (const auto& c : std::vector<Cas>{{"BrivexPrinter D-A5", "A5"},
                                        {"D-A5 A3", "A5"},
                                        {"Bureau A3", "A3"},
                                        {"bureau a3", "A4"},
                                        {"BrivexPrinter D-A4", "A4"},
                                        {"", "A4"}})
    EXPECT_EQ(FormatPage::de(c.nom).nom(), c.attendu) << c.nom.toStdString();
  // Sizes are in millimetres and upright, with the width as the short side.
  EXPECT_EQ(FormatPage::de("x A3").largeurMm(), 297);
  EXPECT_EQ(FormatPage::de("x A3").hauteurMm(), 420);
  EXPECT_EQ(FormatPage::de("D-A5").largeurMm(), 148);
}
}  // namespace
