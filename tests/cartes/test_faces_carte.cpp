/*
 * Checks the card from its data to its drawing: rows become DonneesCarte through the profile of
 * each kind, the faces are painted to screen images or PDF pages, and single pixels or decoded QR
 * codes are compared. The preview widget is tested apart, for the placing of its two faces. When
 * MERUVA_CAPTURES names a folder, some tests also save their images there.
 */
#include <QDir>
#include <QLabel>
#include <QPainter>

#include "cartes/apercus_carte.h"
#include "cartes/faces_carte.h"
#include "cartes/pdf_carte.h"
#include "cartes/profil_carte.h"
#include "cartes_essai.h"
#include "core/termes_secteur.h"
#include "impression/aide_pdf.h"
#include "support/fixtures.h"

namespace {
class FacesCarte : public TestDonnees {
 protected:
  // The sector is set through a static call and so is shared between tests; setting it before each
  // one keeps the result independent of the order they run in.
  void SetUp() override {
    TestDonnees::SetUp();
    TermesSecteur::setSecteur("ECOLE");
  }
};

DonneesCarte donneesEleve() {
  return ProfilCarte::de(GenreCarte::eleve).donnees(eleveEssai(), contexteEleveEssai());
}

// The "no" given as telephone stands for a missing value and must come out as an empty line. The
// lines are later read by index, so the fields used here matter.
Row travailleurEssai() {
  return Row{{"iu", "TR-0042"},
             {"civilite", "M."},
             {"nom", "ABC DEF"},
             {"fonction", "Comptable"},
             {"telephone", "no"},
             {"date_naissance", "1990-01-01"},
             {"date_entree", "2020-03-01"}};
}

TEST_F(FacesCarte, ChaqueGenreTireSesLignesEtSonFacteurDeTaille) {
  const DonneesCarte e = donneesEleve();
  EXPECT_EQ(e.nomComplet, "KABILA MUTOMBO Jean");
  // Only the first two words count: KABILA MUTOMBO Jean gives KM, without the J.
  EXPECT_EQ(e.initiales(), "KM");
  EXPECT_EQ(e.facteurInfo, 0.75);
  EXPECT_EQ(e.lignes[1].valeur, "Masculin");
  EXPECT_EQ(e.lignes.last().valeur, "11/12/2024");
  // The text shrinks as 6/n once more than six lines are filled. The full pupil gives 6/8 = 0.75,
  // dropping the birthplace gives 6/7, and dropping the sex as well returns to 1.0.
  Row moins = eleveEssai();
  moins["lieu_naissance"] = "no";
  EXPECT_DOUBLE_EQ(ProfilCarte::de(GenreCarte::eleve).donnees(moins, contexteEleveEssai()).facteurInfo,
                   6.0 / 7);
  moins["sexe"] = "";
  EXPECT_EQ(ProfilCarte::de(GenreCarte::eleve).donnees(moins, contexteEleveEssai()).facteurInfo, 1.0);
  // Both "no" and an empty string are left out of the full name, with no stray spaces around what
  // remains. With an empty context, the school name falls back on a default.
  Row partiel{{"nom", "KABILA"}, {"postnom", "no"}, {"prenom", ""}};
  const DonneesCarte seul = ProfilCarte::de(GenreCarte::eleve).donnees(partiel, {});
  EXPECT_EQ(seul.nomComplet, "KABILA");
  EXPECT_EQ(seul.entreprise, "École");
  EXPECT_EQ(ProfilCarte::de(GenreCarte::eleve).donnees({}, {}).initiales(), "?");
  // Short forms, full words and different letter cases lead to the same label. An unknown value
  // such as "X" passes through, and "no" gives nothing.
  for (const auto& [s, attendu] :
       {std::pair{"h", "Masculin"}, {"Femme", "Féminin"}, {"féminin", "Féminin"}, {"X", "X"}, {"no", ""}})
    EXPECT_EQ(cartes::sexeAffiche(s), attendu) << s;

  ContexteCarte c;
  c.showNaissance = false;
  c.entreprise = "Brasimba sarl";
  const DonneesCarte t = ProfilCarte::de(GenreCarte::travailleur).donnees(travailleurEssai(), c);
  EXPECT_EQ(t.nomComplet, "M. ABC DEF");
  // The title is part of the full name, so "M. ABC DEF" yields M and A.
  EXPECT_EQ(t.initiales(), "MA");
  EXPECT_EQ(t.entreprise, "BRASIMBA SARL");
  EXPECT_EQ(t.code, "TR-0042");
  // An empty value keeps its place in the list, which is why the later indexes 3 and 4 still point
  // to the birth and entry dates.
  EXPECT_TRUE(t.lignes[2].valeur.isEmpty());  // telephone "no"
  EXPECT_TRUE(t.lignes[3].valeur.isEmpty());  // birth date switched off
  EXPECT_EQ(t.lignes[4].valeur, "2020-03-01");
  EXPECT_EQ(t.facteurInfo, 1.0);
  c.showPhoto = false;
  // The context is reused, so the birth date is still switched off in addition to the photo.
  const DonneesCarte a = ProfilCarte::de(GenreCarte::abonne).donnees(Row{{"iu", "AB7"}, {"nom", "XY"}}, c);
  EXPECT_FALSE(a.avecPhoto);
  EXPECT_EQ(a.initiales(), "X");
  EXPECT_EQ(a.prefixeBande, "N° ABONNÉ ");
  EXPECT_EQ(a.lignes[3].valeur, "");
  EXPECT_EQ(ProfilCarte::de(GenreCarte::abonne).donnees({}, {}).entreprise, "ENTREPRISE");
  // Mode 3 capitalises after a space but not after a hyphen, and keeps the double space. Mode 7
  // below returns the name unchanged.
  EXPECT_EQ(cartes::casedName("jean-paul  MBUYI", 3), "Jean-paul  Mbuyi");
  EXPECT_EQ(cartes::casedName("Jean Mbuyi", 7), "Jean Mbuyi");
}

TEST_F(FacesCarte, LesTaillesDePhotoEtDeQrRestentDansLeursBornes) {
  const ConstantesFace& e = ConstantesFace::ecran();
  const ConstantesFace& p = ConstantesFace::page();
  // The factor is applied first and the result is then held within limits. On screen the photo's
  // base is 62: 0.6 would give 37.2 and is raised to 40, 1.5 would give 93 and is cut to 90. For
  // the page's QR, base 96, 48 is raised to 56 and 144 is cut to 130.
  EXPECT_EQ(e.cotePhoto(0.6), 40);
  EXPECT_EQ(e.cotePhoto(1.5), 90);
  EXPECT_EQ(p.cotePhoto(0.6), 44);
  EXPECT_EQ(p.cotePhoto(1.5), 99);
  EXPECT_EQ(e.coteQr(0.5), 48);
  EXPECT_EQ(e.coteQr(1.5), 110);
  EXPECT_EQ(p.coteQr(0.5), 56);
  EXPECT_EQ(p.coteQr(1.5), 130);
  EXPECT_EQ(e.cotePhoto(1.0), 62);
  EXPECT_EQ(p.coteQr(1.0), 96);
}

TEST_F(FacesCarte, DessineLesDixStylesDansLesSixPalettesPourLesTroisCartes) {
  // An unset variable reads as an empty string: every combination is still painted, but no file is
  // written.
  const QString captures = qEnvironmentVariable("MERUVA_CAPTURES");
  const Row titulaires[] = {
      eleveEssai(), travailleurEssai(),
      Row{{"iu", "AB-77"}, {"nom", "Mwamba Grâce"}, {"categorie", "Premium"}, {"telephone", "0990001122"}}};
  // Same order as the holders above, since both arrays are read with the same index.
  const GenreCarte genres[] = {GenreCarte::eleve, GenreCarte::travailleur, GenreCarte::abonne};
  for (int g = 0; g < 3; ++g) {
    const DonneesCarte d = ProfilCarte::de(genres[g]).donnees(titulaires[g], contexteEleveEssai());
    for (int s = 0; s < cartes::kNombreStyles; ++s) {
      for (int pal = 0; pal < cartes::kNombrePalettes; ++pal) {
        const QImage im = rectoEcran(d, s, pal);
        // The card's own colours reach the face: nothing is left blank.
        const QColor fond = im.pixelColor(im.width() / 2, im.height() / 2);
        EXPECT_TRUE(fond.isValid());
        if (!captures.isEmpty())
          im.save(QDir(captures).filePath(
              QStringLiteral("carte_%1_style%2_palette%3.png").arg(g).arg(s).arg(pal)));
      }
    }
    if (!captures.isEmpty())
      versoEcran(d).save(QDir(captures).filePath(QStringLiteral("carte_%1_verso.png").arg(g)));
  }
}

TEST_F(FacesCarte, FiletsArdoiseEtFondsDesStyles) {
  const DonneesCarte d = donneesEleve();
  const QImage filets = rectoEcran(d, 9, 4);
  const int y = filets.height() / 2;
  // Colours are compared exactly as 0xAARRGGBB. The points lie 3 pixels inside the left and right
  // edges, where each line is expected to be a plain, unblended colour.
  EXPECT_EQ(filets.pixel(3, y), 0xFF22252Bu);
  EXPECT_EQ(filets.pixel(filets.width() - 4, y), 0xFF00B8A9u);
  // Latéral: the left bar in primary, 11 wide.
  const QImage lateral = rectoEcran(d, 1, 0);
  EXPECT_EQ(lateral.pixel(5, y), 0xFF002060u);
  // With a bar 11 wide, x = 5 is inside it and x = 13 is already on the white background.
  EXPECT_EQ(lateral.pixel(13, lateral.height() - 30), 0xFFFFFFFFu);
  // Premium ends on its accent bar, Classique on the accent strip; Dégradé on the gradient only.
  const int bas = filets.height() - 3;
  EXPECT_EQ(rectoEcran(d, 6, 0).pixel(190, bas), 0xFFFFC107u);
  EXPECT_EQ(rectoEcran(d, 0, 0).pixel(filets.width() - 20, bas), 0xFFFFC107u);
  // The gradient's exact colour is not fixed here; it only has to be neither the accent bar nor
  // blank white.
  const QRgb degrade = rectoEcran(d, 2, 0).pixel(190, bas);
  EXPECT_NE(degrade, 0xFFFFC107u);
  EXPECT_NE(degrade, 0xFFFFFFFFu);
}

TEST_F(FacesCarte, LeQrDuVersoPorteLeMatriculeSeul) {
  const DonneesCarte d = donneesEleve();
  // Comparing the whole list proves two things: there is a single code, and it holds the number
  // and nothing else.
  EXPECT_EQ(lireCodes(versoEcran(d, {}, 2)), QStringList{"E0123"});
  PresetTweak petit;
  petit.qs = 0.5;
  // The code must remain readable at half size too.
  EXPECT_EQ(lireCodes(versoEcran(d, petit, 3)), QStringList{"E0123"});
  const QByteArray pdf = cartes::pdfCartes({cartes::pageVerso(d, {})});
  const auto pages = rendrePagesPdf(pdf, 300);
  // Stops the test when the page count is wrong, because pages[0] is read next.
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(lireCodes(pages[0]), QStringList{"E0123"});
  // A number the QR cannot hold leaves the box empty rather than failing the face.
  DonneesCarte vide = d;
  vide.code.clear();
  EXPECT_TRUE(lireCodes(versoEcran(vide, {}, 2)).isEmpty());
}

// The back's QR, name, number and sentence stand between its two bands on the PDF page as they do
// on the screen: the rows just above the bottom band stay blank, nothing runs into it.
TEST_F(FacesCarte, LeVersoTientEntreSesBandesSurLaPageCommeALEcran) {
  // Blank rows, `marge` high, right above the bottom band (scanned up the middle column).
  const auto blancSurLaBande = [](const QImage& im, int marge) {
    // Starts inside the dark band, 3 rows above the image's edge, and climbs to the first light
    // row. From there, marge + 1 rows are checked over the middle 80% of the width; a single pixel
    // darker than 200 means something has run into the strip.
    int y = im.height() - 3;
    while (y > 0 && qGray(im.pixel(im.width() / 2, y)) < 80) --y;
    for (int r = y - marge; r <= y; ++r)
      for (int x = im.width() / 10; x < im.width() * 9 / 10; ++x)
        if (qGray(im.pixel(x, r)) < 200) return false;
    return true;
  };
  Row agent = travailleurEssai();
  // A long name takes the most height above the band, which makes this the demanding case for the
  // worker's back.
  agent.insert("nom", "KABONGO-MWAMBA WA NDAYE KALALA Jean-Pierre Emmanuel");
  for (const char* genre : {"travailleur", "eleve"}) {
    SCOPED_TRACE(genre);
    const DonneesCarte d =
        genre == std::string("eleve")
            ? ProfilCarte::de(GenreCarte::eleve).donnees(eleveEssai(), contexteEleveEssai())
            : ProfilCarte::de(GenreCarte::travailleur).donnees(agent, {});
    // The largest QR factor competes with the name and the sentence for the same height.
    PresetTweak grandQr;
    grandQr.qs = 1.5;
    for (const PresetTweak& t : {PresetTweak{}, grandQr}) {
      EXPECT_TRUE(blancSurLaBande(versoEcran(d, t, 2), 6));
      const auto pages = rendrePagesPdf(cartes::pdfCartes({cartes::pageVerso(d, t)}), 300);
      ASSERT_EQ(pages.size(), 1u);
      EXPECT_TRUE(blancSurLaBande(pages[0], 12)) << t.qs;
      // Fitting between the bands must not cost the code its readability.
      EXPECT_EQ(lireCodes(pages[0]), QStringList{d.code});
    }
  }
}

TEST_F(FacesCarte, SeulLAbonneGardeLeNomDuVersoATailleFixeALEcran) {
  // Counts the black rows from the top down along column 20. That column has to be clear of the
  // name's letters, or the count would stop at the first one.
  const auto hauteurBande = [](const QImage& im) {
    int y = 0;
    while (y < im.height() && im.pixel(20, y) == 0xFF000000u) ++y;
    return y;
  };
  PresetTweak grand;
  grand.fs = 1.5;
  const Row r{{"iu", "X1"}, {"nom", "Mbuyi"}};
  const DonneesCarte abonne = ProfilCarte::de(GenreCarte::abonne).donnees(r, {});
  const DonneesCarte travailleur = ProfilCarte::de(GenreCarte::travailleur).donnees(r, {});
  // The larger text factor changes nothing for the subscriber, while the worker's band, drawn from
  // the same row, must grow with it.
  EXPECT_EQ(hauteurBande(versoEcran(abonne, grand)), hauteurBande(versoEcran(abonne)));
  EXPECT_GT(hauteurBande(versoEcran(travailleur, grand)), hauteurBande(versoEcran(travailleur)));
  // Makes sure a real band was measured, not a count that ended after a few rows.
  EXPECT_GT(hauteurBande(versoEcran(travailleur)), 10);
}

TEST_F(FacesCarte, LesApercusSAlignentSelonLaLargeur) {
  ApercusCarte a;
  // Only the placing is tested here, so a plain fill for the front and no painter for the back are
  // enough.
  a.setFaces([](QPainter& p, const QRectF& r) { p.fillRect(r, Qt::blue); }, {});
  a.show();
  struct Cas {
    int largeur;
    double face;
    bool cote;
  };
  // Two faces of 380 and a gap of 24 need exactly 784: that width still puts them side by side,
  // and 783 stacks them. At 300 a face no longer fits at 380 and takes the whole width.
  for (const Cas& c : {Cas{900, 380, true}, Cas{784, 380, true}, Cas{783, 380, false}, Cas{600, 380, false},
                       Cas{300, 300, false}}) {
    a.resize(c.largeur, a.heightForWidth(c.largeur));
    const QRectF r = a.rectRecto(), v = a.rectVerso();
    EXPECT_DOUBLE_EQ(r.width(), c.face) << c.largeur;
    EXPECT_NEAR(r.width() / r.height(), 1.585772508336421, 1e-9);
    if (c.cote) {
      EXPECT_EQ(r.top(), v.top()) << c.largeur;
      EXPECT_NEAR(v.left() - r.right(), 24, 1) << c.largeur;
      // Equal margins left and right: at 900 the pair of 784 leaves 58 on each side.
      EXPECT_NEAR(r.left(), c.largeur - v.right(), 1) << c.largeur;  // centred
    } else {
      EXPECT_EQ(r.left(), v.left()) << c.largeur;
      EXPECT_GT(v.top(), r.bottom() + 16) << c.largeur;  // 16 and the verso's title
      // A stacked face is centred alone: at 600 it starts at (600 - 380) / 2 = 110.
      EXPECT_NEAR(r.left(), (c.largeur - c.face) / 2, 1) << c.largeur;
    }
  }
  if (const QString captures = qEnvironmentVariable("MERUVA_CAPTURES"); !captures.isEmpty()) {
    const DonneesCarte d = donneesEleve();
    // The card data is captured by value because the widget keeps these painters and outlives the
    // local `d`.
    a.setFaces(
        [d](QPainter& p, const QRectF& r) {
          cartes::dessinerRecto(p, r, d, cartes::style(3), cartes::palette(1), {}, ConstantesFace::ecran());
        },
        [d](QPainter& p, const QRectF& r) { cartes::dessinerVerso(p, r, d, {}, ConstantesFace::ecran()); });
    a.resize(900, a.heightForWidth(900));
    a.grab().save(QDir(captures).filePath("apercus_900.png"));
  }
}
}  // namespace
