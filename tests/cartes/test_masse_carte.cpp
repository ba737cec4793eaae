/*
 * Runs bulk and single card generation end to end against a test server, then reads back the
 * offered PDF, the spooled print jobs and the messages shown. A generation is a coroutine that
 * waits on its dialogs, so a test starts it, drives the dialogs by object name and waits for a
 * flag set when the task ends. The fixture holds what the callbacks record: texts shown, pupils
 * and context handed back to the screen. These records pile up from one run to the next, so tests
 * that compare them after several runs clear them in between.
 */
#include <QAbstractButton>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPainter>

#include "cartes/faces_modele.h"
#include "cartes/production_carte.h"
#include "cartes_essai.h"
#include "core/chemins.h"
#include "core/termes_secteur.h"
#include "documents/fichiers_temporaires.h"
#include "ecole/ecole_support.h"
#include "impression/aide_pdf.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "support/delai_depasse.h"
#include "support/spool_impression.h"
#include "ui/theme.h"

namespace {
// Takes the task by value so that this coroutine's frame owns it while it runs. The flag is
// written only after a normal end: an exception leaves it false and the waiting test fails on its
// timeout. The bool behind the pointer must outlive the task.
QCoro::Task<> finirMasseCarte(QCoro::Task<> tache, bool* fini) {
  co_await std::move(tache);
  *fini = true;
}

// The four lists at once, as the card screen asks them.
QCoro::Task<cartes::ListesEcole> listesMasseCarte() {
  EcoleDataService e;
  // A QCoro task starts running when it is called, so the requests are under way together before
  // the first co_await. Awaiting each call on the spot would send them one after another. The
  // service object stays alive in the coroutine frame until the last answer is in.
  auto s = e.getSections();
  auto o = e.getOptions();
  auto c = e.getClasses();
  cartes::ListesEcole l;
  l.sections = co_await std::move(s);
  l.options = co_await std::move(o);
  l.classes = co_await std::move(c);
  co_return l;
}

int pixelsRouges(const QImage& im) {
  int n = 0;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) {
      const QRgb p = im.pixel(x, y);
      // The bounds are loose because the red passes through JPEG and scaling: photoRouge's (230,
      // 20, 20) still counts after small losses, while white fails on green and blue.
      if (qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80) ++n;
    }
  return n;
}

class MasseCarte : public TestEcole {
 protected:
  void SetUp() override {
    TestEcole::SetUp();
    TermesSecteur::setSecteur("ECOLE");
    chemins::setDossierDocuments(dossier() + "/Documents");
    enLigne(true);
    semerServeur("sections", {{"code", "SCI"}, {"nom", "Scientifique"}});
    semerServeur("optionsEcole", {{"code", "BIO"}, {"nom", "Biochimie"}});
    semerServeur("classes", {{"code", "C6"}, {"nom", "6e A"}});
    ecran.resize(800, 600);
    ecran.show();
    // Keeps the text and drops the colour, so the tests compare wording only. An empty list at the
    // end of a test means nothing was reported to the user.
    dire = [this](const QString& t, QColor) { messages << t; };
  }
  void TearDown() override {
    // The delay factor is a global setting, so it goes back to 1 here whatever the test did with
    // it; otherwise the next test would inherit it.
    horloge::setFacteurDelais(1);
    TestEcole::TearDown();
  }
  // Waits up to ms for a visible dialog of that object name and returns null if none shows up.
  // Visibility is checked because a closed dialog can stay a child of the screen until it is
  // deleted. If several are visible, the last one found is returned.
  QDialog* dialogue(const QString& nom, int ms = 10000) {
    QDialog* trouve = nullptr;
    attendreQue(
        [&] {
          for (QDialog* d : ecran.findChildren<QDialog*>(nom))
            if (d->isVisible()) trouve = d;
          return trouve != nullptr;
        },
        ms);
    return trouve;
  }
  // A fatal assertion leaves only this helper, not the test that called it: after a failed click
  // the test goes on and fails at its next wait or check.
  void cliquer(const QString& dialogueNom, const QString& bouton) {
    QDialog* d = dialogue(dialogueNom);
    ASSERT_TRUE(d) << dialogueNom.toStdString();
    auto* b = d->findChild<QAbstractButton*>(bouton);
    ASSERT_TRUE(b) << bouton.toStdString();
    b->click();
  }
  // The document the options dialog offers: the newest temporary copy of that base name.
  QByteArray offert(const QString& base) {
    const QDir d(fichiersTemporaires::dossier());
    // QDir::Time sorts the newest first. The underscore after the base keeps counts apart:
    // "cartes_3" matches "cartes_3_x.pdf" but neither "cartes_30_x.pdf" nor
    // "cartes_service_3_x.pdf". No match, or a file that cannot be opened, gives an empty array.
    const QStringList f = d.entryList({base + "_*.pdf"}, QDir::Files, QDir::Time);
    if (f.isEmpty()) return {};
    QFile fichier(d.filePath(f.first()));
    return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
  }
  static Row eleve(int i, const char* classe = "C6") {
    Row r = eleveEssai();
    r["code"] = QStringLiteral("E%1").arg(i);
    r["nom"] = QStringLiteral("ELEVE%1").arg(i);
    r["postnom"] = "no";
    r["prenom"] = "";
    r["section"] = "SCI";
    r["optiona"] = "BIO";
    r["classe"] = classe;
    return r;
  }
  // Builds pupils E1 to En. The third has class ZZ9, which the server does not list, and the
  // screen's own pupil is E2, in the middle of the run, so that going back to it differs from
  // merely stopping on the first or last card. With n below 2 the own pupil would be an empty row.
  cartes::DemandeMasse demandeEleves(int n) {
    cartes::DemandeMasse m;
    for (int i = 1; i <= n; ++i) m.titulaires << eleve(i, i == 3 ? "ZZ9" : "C6");
    m.base.titulaire = m.titulaires.value(1);
    m.base.contexte = contexteEleveEssai();
    // A marker that is not a server class name: finding it in dernierContexte proves that the
    // screen got its own context back, not one built for a card of the run.
    m.base.contexte.classeNom = "propre";
    m.listes = listesMasseCarte;
    m.actif = [this](const Row& r, const ContexteCarte& c) {
      actifs << r.value("code").toString();
      dernierContexte = c;
    };
    return m;
  }
  QString photoRouge() {
    QImage im(200, 200, QImage::Format_RGB32);
    im.fill(QColor(230, 20, 20));
    const QString chemin = dossier() + "/rouge.jpg";
    EXPECT_TRUE(im.save(chemin, "JPG"));
    return chemin;
  }

  QWidget ecran;
  QStringList messages;
  cartes::DireCarte dire;
  QStringList actifs;
  ContexteCarte dernierContexte;
};

TEST(NomDesCodes, PremiereLigneDuCodeSonNomOuLeCode) {
  const Rows liste{Row{{"code", "C1"}, {"nom", "6e A"}}, Row{{"code", "C1"}, {"nom", "double"}},
                   Row{{"code", "C2"}}, Row{{"nom", "sans code"}}};
  // Duplicate codes resolve to the first row, so C1 gives "6e A" and not "double". C2 has no name
  // and ZZ no row, so both come back as the code itself. An empty code matches the row that has no
  // code.
  for (const auto& [code, nom] : {std::pair{"C1", "6e A"}, {"C2", "C2"}, {"ZZ", "ZZ"}, {"", "sans code"}})
    EXPECT_EQ(cartes::nameOf(liste, code), nom) << code;
}

TEST_F(MasseCarte, TroisElevesDansLOrdreEtLesVersosAImprimer) {
  auto spool = SpoolImpression::installer();
  cartes::DemandeMasse m = demandeEleves(3);
  m.base.photoChoisie = photoRouge();
  bool fini = false;
  auto t = finirMasseCarte(cartes::genererMasse(&ecran, m, dire), &fini);
  ASSERT_TRUE(dialogue("CarteGeneree"));
  // The screen is told of each pupil as its card is made, then of its own pupil again, hence the
  // second E2 at the end.
  EXPECT_EQ(actifs, QStringList({"E1", "E2", "E3", "E2"}));
  EXPECT_EQ(dernierContexte.classeNom, "propre");
  const QByteArray pdf = offert("cartes_3");
  capturerPdf(pdf, "masse_eleves_3");
  // Each pupil takes two pages, recto then verso: pupil i, from 0, is on pages 2i and 2i + 1, so
  // the third one has pages 4 and 5.
  ASSERT_EQ(taillesPagesPdf(pdf).size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(textePagePdf(pdf, 2 * i).contains(QStringLiteral("ELEVE%1").arg(i + 1)));
    EXPECT_TRUE(textePagePdf(pdf, 2 * i + 1).contains(QStringLiteral("Matricule : E%1").arg(i + 1)));
  }
  EXPECT_TRUE(textePagePdf(pdf, 0).contains("6e A"));
  EXPECT_TRUE(textePagePdf(pdf, 0).contains("Scientifique"));
  // An unknown class code is printed as it is; every card keeps the screen's year.
  EXPECT_TRUE(textePagePdf(pdf, 4).contains("ZZ9"));
  EXPECT_TRUE(textePagePdf(pdf, 4).contains("2024-2025"));
  // The picked photo on the screen's own pupil only.
  const auto pages = rendrePagesPdf(pdf, 72);
  EXPECT_EQ(pixelsRouges(pages[0]), 0);
  EXPECT_GT(pixelsRouges(pages[2]), 1000);
  EXPECT_EQ(pixelsRouges(pages[4]), 0);

  // The task is still waiting on this dialog, so fini turns true only once the printing choices
  // have been made.
  cliquer("CarteGeneree", "imprimer");
  cliquer("OptionsImpressionCarte", "faceVerso");
  cliquer("OptionsImpressionCarte", "copiesPlus");
  cliquer("OptionsImpressionCarte", "imprimer");
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  ASSERT_EQ(spool->dialogues.size(), 1u);
  EXPECT_EQ(spool->dialogues[0].nomTache, "cartes_3");
  const QByteArray versos = spool->dialogues[0].pdf;
  // Two copies of a pupil bulk: the three versos, then the three again.
  ASSERT_EQ(taillesPagesPdf(versos).size(), 6u);
  // i % 3 + 1 gives 1, 2, 3, 1, 2, 3: the copies come out as whole sets, so page 4 is E2 again and
  // not a second copy of E3.
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(textePagePdf(versos, i).contains(QStringLiteral("Matricule : E%1").arg(i % 3 + 1))) << i;
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

TEST_F(MasseCarte, AnnulerPendantLesListesOuPendantLaDeuxiemeCarte) {
  // The lists answer late: "Annuler" meanwhile stops the run before the first card.
  ComportementEssai lent;
  lent.delaiMs = 400;
  lent.fois = 1;
  serveurEssai().setComportement(EcoleDataService::kEndpoint, lent);
  {
    bool fini = false;
    auto t = finirMasseCarte(cartes::genererMasse(&ecran, demandeEleves(3), dire), &fini);
    QDialog* d = dialogue("ProgressionCartes");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->findChild<QLabel*>("progression")->text(), "Préparation…");
    for (bool sombre : {false, true}) {
      theme::appliquer(sombre);
      capturer(d->grab().toImage(), sombre ? "progression_cartes_sombre" : "progression_cartes_clair");
    }
    // The theme is global, so it goes back to light before the run continues.
    theme::appliquer(false);
    cliquer("ProgressionCartes", "annuler");
    ASSERT_TRUE(attendreQue([&] { return fini; }));
    EXPECT_EQ(messages, QStringList{"Génération annulée (0 carte(s))."});
    // No card was made, yet the screen still receives its own pupil once.
    EXPECT_EQ(actifs, QStringList{"E2"});
    EXPECT_TRUE(offert("cartes_0").isEmpty());
  }
  messages.clear();
  actifs.clear();
  cartes::DemandeMasse m = demandeEleves(5);
  QStringList progression;
  m.actif = [&](const Row& r, const ContexteCarte&) {
    actifs << r.value("code").toString();
    // A wait of 0 ms, because this runs inside the generation and must not hold it up. At the
    // final call, which restores the screen's pupil, the dialog may already be gone, hence the
    // null test.
    if (QDialog* d = dialogue("ProgressionCartes", 0)) {
      progression << d->findChild<QLabel*>("progression")->text();
      // Cancelling from inside the callback for the second pupil lets that card finish: the
      // message counts 2 cards, while the progress text read at that moment still says 1 / 5. The
      // third pupil is not started, and the last E2 is the return to the screen's pupil.
      if (actifs.size() == 2) d->findChild<QAbstractButton*>("annuler")->click();
    }
  };
  bool fini = false;
  auto t = finirMasseCarte(cartes::genererMasse(&ecran, m, dire), &fini);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(messages, QStringList{"Génération annulée (2 carte(s))."});
  EXPECT_EQ(actifs, QStringList({"E1", "E2", "E2"}));
  EXPECT_EQ(progression.value(1), "Cartes générées : 1 / 5");
  // Absence can only be checked by waiting, so a short 200 ms replaces the default 10 seconds.
  EXPECT_FALSE(dialogue("CarteGeneree", 200));
}

TEST_F(MasseCarte, UnEcranFermeEnCoursArreteSansRienOffrir) {
  auto* autre = new QWidget;
  autre->resize(400, 300);
  autre->show();
  cartes::DemandeMasse m = demandeEleves(4);
  int appels = 0;
  m.actif = [&](const Row&, const ContexteCarte&) {
    // deleteLater acts once control is back in the event loop, so the screen is still alive for
    // the rest of this call and gone before the third card. Nothing else deletes this widget,
    // which has no parent.
    if (++appels == 2) autre->deleteLater();
  };
  bool fini = false;
  auto t = finirMasseCarte(cartes::genererMasse(autre, m, dire), &fini);
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_EQ(appels, 2);  // the screen's callback is not called once it is gone
  // Unlike a click on "annuler", closing the screen reports nothing: there is nobody left to tell.
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(offert("cartes_2").isEmpty());
}

TEST_F(MasseCarte, UnEchecDesListesNOffreAucunPdf) {
  struct Cas {
    int statut;
    QByteArray corps;
    bool pendu;  // the server never answers
    QString message;
  };
  // One case per way of failing: a refusal inside a 200 answer, whose own message is shown, an
  // HTTP error status, a body that is not JSON, and no answer until the delay runs out.
  const QList<Cas> cas{
      {200, R"({"status":"error","message":"Compte suspendu"})", false, "Erreur : Compte suspendu"},
      {500, "{}", false, "Erreur : HTTP 500"},
      {200, "pas du json", false, "Erreur : Réponse illisible"},
      {0, {}, true, "Erreur : Délai"}};
  for (const Cas& c : cas) {
    // Built only for the hung case. Declared before the task, it is destroyed after it, so the
    // server keeps hanging for the whole run.
    std::optional<DelaiDepasse> pendu;
    if (c.pendu) pendu.emplace(serveurEssai());
    ComportementEssai k;
    k.statut = c.statut;
    k.corps = c.corps;
    k.typeContenu = "application/json";
    serveurEssai().setComportement(EcoleDataService::kEndpoint, pendu ? pendu->comportement() : k);
    messages.clear();
    actifs.clear();
    bool fini = false;
    auto t = finirMasseCarte(cartes::genererMasse(&ecran, demandeEleves(3), dire), &fini);
    ASSERT_TRUE(attendreQue([&] { return fini; })) << c.message.toStdString();
    // Several lists are requested at once, but one failure gives one message. Being fatal, the
    // check also protects messages[0] below.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(c.message)) << messages[0].toStdString();
    EXPECT_EQ(actifs, QStringList{"E2"});
    EXPECT_FALSE(dialogue("ProgressionCartes", 0));
  }
  EXPECT_TRUE(offert("cartes_3").isEmpty());
}

TEST_F(MasseCarte, CartesDeServiceModeleEtPhotoCoupee) {
  auto spool = SpoolImpression::installer();
  // The photo address is the data endpoint, so photo downloads can be counted there: one per card
  // with photos on, none with photos off.
  const QString adresse = serveurEssai().adresse() + EcoleDataService::kEndpoint;
  const auto abonne = [&](int i) {
    return Row{{"iu", QStringLiteral("AB%1").arg(i)},
               {"civilite", "Mme"},
               {"nom", QStringLiteral("ABONNE%1").arg(i)},
               {"categorie", "Or"},
               {"photo_url", adresse}};
  };
  CustomTemplate modele;
  modele.lightText = true;
  modele.showBottomMatricule = true;
  {
    QImage fond(1100, 694, QImage::Format_RGB32);
    fond.fill(QColor(30, 60, 120));
    modele.rectoBg = dossier() + "/fond.jpg";
    ASSERT_TRUE(fond.save(modele.rectoBg, "JPG"));
  }
  for (bool photo : {false, true}) {
    // Forgets the previous pass, so the count below belongs to this one alone.
    serveurEssai().oublierRequetes();
    cartes::DemandeMasse m;
    m.base.genre = GenreCarte::abonne;
    m.base.contexte.showPhoto = photo;
    m.base.contexte.entreprise = "Club Soleil";
    m.titulaires = {abonne(1), abonne(2), abonne(3)};
    m.base.titulaire = m.titulaires[0];
    m.modele = modele;
    bool fini = false;
    auto t = finirMasseCarte(cartes::genererMasse(&ecran, m, dire), &fini);
    ASSERT_TRUE(dialogue("CarteGeneree"));
    EXPECT_EQ(serveurEssai().requetesRecues(EcoleDataService::kEndpoint).size(), photo ? 3 : 0);
    const QByteArray pdf = offert("cartes_service_3");
    ASSERT_EQ(taillesPagesPdf(pdf).size(), 6u);
    EXPECT_TRUE(textePagePdf(pdf, 2).contains("N° ABONNÉ AB2"));
    EXPECT_TRUE(textePagePdf(pdf, 0).contains("CARTE DE SERVICE"));
    EXPECT_TRUE(textePagePdf(pdf, 5).contains("N° Abonné : AB3"));
    // The background is one image of the document, however many rectos show it.
    EXPECT_EQ(pdf.count("/Subtype /Image"), 1) << photo;
    if (photo) capturerPdf(pdf, "masse_abonnes_modele");
    cliquer("CarteGeneree", "imprimer");
    cliquer("OptionsImpressionCarte", "faceRecto");
    cliquer("OptionsImpressionCarte", "copiesPlus");
    cliquer("OptionsImpressionCarte", "imprimer");
    ASSERT_TRUE(attendreQue([&] { return fini; }));
  }
  // Copies are not applied to a service bulk.
  ASSERT_EQ(spool->dialogues.size(), 2u);
  EXPECT_EQ(spool->dialogues[1].nomTache, "cartes_service_3");
  EXPECT_EQ(taillesPagesPdf(spool->dialogues[1].pdf).size(), 3u);
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}

TEST_F(MasseCarte, CarteUniqueDeServiceEnModeleEtEnStyle) {
  // A worker whose photo address does not answer gets no photo, even with a local file.
  const Row travailleur{{"iu", "TR-7"},
                        {"nom", "KASONGO"},
                        {"fonction", "Caissier"},
                        {"photo", photoRouge()},
                        {"photo_url", serveurEssai().adresse() + "/rien.jpg"}};
  struct Cas {
    GenreCarte genre;
    bool modele;
    const char* numero;
  };
  // The same row goes through both kinds, with and without a template. The kind alone decides the
  // wording before the number: TR-7 is a "MATRICULE" for a worker and a "N° ABONNÉ" for a
  // subscriber.
  for (const Cas& c : {Cas{GenreCarte::travailleur, true, "MATRICULE TR-7"},
                       {GenreCarte::travailleur, false, "MATRICULE TR-7"},
                       {GenreCarte::abonne, true, "N° ABONNÉ TR-7"},
                       {GenreCarte::abonne, false, "N° ABONNÉ TR-7"}}) {
    cartes::DemandePdfCarte d;
    d.genre = c.genre;
    d.titulaire = travailleur;
    CustomTemplate t;
    t.showBottomMatricule = true;
    bool fini = false;
    auto tache =
        c.modele ? cartes::genererPdfCustom(&ecran, d, t, dire) : cartes::genererPdf(&ecran, d, dire);
    auto suivi = finirMasseCarte(std::move(tache), &fini);
    QDialog* dlg = dialogue("CarteGeneree");
    ASSERT_TRUE(dlg);
    const QByteArray pdf = offert("carte_TR-7");
    ASSERT_EQ(taillesPagesPdf(pdf).size(), 2u);
    EXPECT_TRUE(textePagePdf(pdf, 0).contains(c.numero)) << c.numero;
    // The local file is photoRouge's red square, so a single red pixel would mean that it had been
    // used in place of the address.
    EXPECT_EQ(pixelsRouges(rendrePagesPdf(pdf, 72)[0]), 0);
    // Rejecting the dialog ends the task without printing, so the next case starts with no dialog
    // left open.
    dlg->reject();
    ASSERT_TRUE(attendreQue([&] { return fini; }));
  }
  // A subscriber's switched-off photo is not even asked for.
  serveurEssai().oublierRequetes();
  cartes::DemandePdfCarte d;
  d.genre = GenreCarte::abonne;
  d.titulaire =
      Row{{"iu", "AB1"}, {"nom", "X"}, {"photo_url", serveurEssai().adresse() + EcoleDataService::kEndpoint}};
  d.contexte.showPhoto = false;
  bool fini = false;
  auto suivi = finirMasseCarte(cartes::genererPdfCustom(&ecran, d, CustomTemplate{}, dire), &fini);
  QDialog* dlg = dialogue("CarteGeneree");
  ASSERT_TRUE(dlg);
  dlg->reject();
  ASSERT_TRUE(attendreQue([&] { return fini; }));
  EXPECT_TRUE(serveurEssai().requetesRecues(EcoleDataService::kEndpoint).isEmpty());
  EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
}
}  // namespace
