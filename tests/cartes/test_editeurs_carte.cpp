/*
 * Drives two card editors, the size factors and the custom template, through their real dialogs
 * and checks what reaches the card state and the preferences. Each test loads an EtatCarte from
 * PreferencesStore, and a fixture helper starts the editor coroutine, finds the dialog by name,
 * hands it to a lambda and waits for the end flag. The lambda has to finish by clicking the button
 * that closes the dialog, since the helper's result is only set after that. Assertions then
 * compare the in-memory state with the stored text, down to the order of the JSON keys.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "cartes/cadre_editeur.h"
#include "cartes/curseur_compact.h"
#include "cartes/editeur_modele.h"
#include "cartes/editeur_reglages.h"
#include "cartes/etat_carte.h"
#include "cartes_essai.h"
#include "core/chemins.h"
#include "core/preferences_store.h"
#include "documents/selecteur_image.h"
#include "editeurs_essai.h"
#include "support/fixtures.h"
#include "ui/theme.h"

namespace {
// Plain pointers carry the outcome back to the caller, so the pointed variables must stay alive
// until the coroutine ends. The result is written before the end flag: whoever sees *fini true can
// read *applique.
QCoro::Task<> reglerEssaiEditeur(QWidget* ecran, EtatCarte* etat, bool* applique, bool* fini) {
  *applique = co_await cartes::openPresetTweakEditor(
      ecran, etat, ProfilCarte::de(etat->profil->genre).donnees(eleveEssai(), contexteEleveEssai()),
      &PreferencesStore::instance());
  *fini = true;
}

// Widgets are found by object name, "reglage_" plus the field for the whole control and "curseur_"
// plus the field for its slider. Renaming them in the editor breaks these helpers.
class EditeurReglagesEssai : public TestEditeursCarte {
 protected:
  // Opens the editor, lets `agir` work on it, then waits for its end.
  bool regler(EtatCarte& etat, const std::function<void(QDialog*)>& agir) {
    bool applique = false, fini = false;
    // The task starts running at once and returns here at its first suspension, which lets this
    // function act on the dialog while the editor is still waiting for its answer.
    auto t = reglerEssaiEditeur(&ecran, &etat, &applique, &fini);
    QDialog* d = dialogueEditeur("EditeurReglages");
    EXPECT_TRUE(d);
    // ASSERT_TRUE cannot serve here because it returns void from a function that gives a bool,
    // hence the expectation followed by an explicit return.
    if (!d) return false;
    agir(d);
    // The editor resumes after the click, not during it; reading `applique` before `fini` is true
    // would give its initial false.
    EXPECT_TRUE(attendreQue([&] { return fini; }));
    return applique;
  }
  // Reads the text shown beside the slider, not the slider's position: the two differ for a factor
  // outside the range. An unknown field gives an empty string, which fails the comparison instead
  // of crashing.
  static QString valeur(QDialog* d, const char* champ) {
    auto* r = d->findChild<CurseurCompact*>(QStringLiteral("reglage_") + champ);
    return r ? r->valeurTexte()->text() : QString();
  }
  // `pas` is a position, not a factor: for "fs", 10 means 120%. The field must exist, as the found
  // slider is used directly.
  static void glisser(QDialog* d, const char* champ, int pas) {
    d->findChild<QSlider*>(QStringLiteral("curseur_") + champ)->setValue(pas);
  }
  // isHidden() looks at the button's own hidden flag, so the answer does not depend on whether its
  // parents are on screen.
  static bool reinitialiserVisible(QDialog* d) {
    return !d->findChild<QPushButton*>("reinitialiserTout")->isHidden();
  }
};

TEST(PasCurseur, StepsLandOnRoundValues) {
  // Sixteen steps from 0.7 to 1.5 make 0.05 each, so position 6 is 0.7 + 0.30 = 1.0 and position
  // 10 is 1.2. EXPECT_EQ has no tolerance on doubles: the values must equal the literals exactly,
  // or the stored JSON would show stray digits.
  const cartes::PasCurseur fs{0.7, 1.5, 16};
  EXPECT_EQ(fs.valeur(6), 1.0);
  EXPECT_EQ(fs.valeur(10), 1.2);
  EXPECT_EQ(fs.valeur(16), 1.5);
  EXPECT_EQ(fs.indice(1.0), 6);
  EXPECT_EQ(fs.indice(2.0), 16);  // beyond the range: the end
  EXPECT_EQ(fs.indice(0.1), 0);
  // Forty steps over 0 to 40 give whole units, so the position and the value are the same number.
  const cartes::PasCurseur marge{0, 40, 40};
  EXPECT_EQ(marge.valeur(17), 17.0);
  EXPECT_EQ(cartes::pourcent(1.05), 105);
}

TEST_F(EditeurReglagesEssai, ApplyStoresTheStyleOnlyAndReopensAtItsValue) {
  EtatCarte etat = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  // The style index becomes the key of the entry in the stored JSON, here "3".
  etat.model = 3;
  EXPECT_TRUE(regler(etat, [&](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Tailles : Bandeaux");
    for (const char* c : {"fs", "qs", "ps", "rns", "ris", "vns", "vms"}) EXPECT_EQ(valeur(d, c), "100%") << c;
    EXPECT_FALSE(reinitialiserVisible(d));
    glisser(d, "fs", 10);
    EXPECT_EQ(valeur(d, "fs"), "120%");
    EXPECT_TRUE(reinitialiserVisible(d));
    cliquerEditeur(d, "appliquer");
  }));
  // One moved slider writes all seven factors, with whole values kept as 1.0. The comparison is on
  // the exact text, so field order and number format are part of what is checked.
  EXPECT_EQ(PreferencesStore::instance().texte("ecole_card_preset_tweaks"),
            R"({"3":{"fs":1.2,"qs":1.0,"ps":1.0,"rns":1.0,"ris":1.0,"vns":1.0,"vms":1.0}})");
  EXPECT_TRUE(regler(etat, [&](QDialog* d) {
    EXPECT_EQ(valeur(d, "fs"), "120%");
    EXPECT_EQ(valeur(d, "qs"), "100%");
    // All seven back to 100 %: the style's entry goes.
    glisser(d, "fs", 6);
    // The button follows the values, not the history: returning to 100% by hand hides it just as a
    // reset does.
    EXPECT_FALSE(reinitialiserVisible(d));
    cliquerEditeur(d, "appliquer");
  }));
  EXPECT_FALSE(etat.tweak(3).has_value());
  // The key itself remains, holding an empty object, once its last entry is gone.
  EXPECT_EQ(PreferencesStore::instance().texte("ecole_card_preset_tweaks"), "{}");
}

TEST_F(EditeurReglagesEssai, ResetThenCancelKeepsTheFactors) {
  EtatCarte etat = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  // This changes the state in memory only; the last check of the test relies on the store having
  // no such key yet.
  etat.setTweak(0, PresetTweak{.qs = 0.5});
  EXPECT_FALSE(regler(etat, [&](QDialog* d) {
    EXPECT_EQ(valeur(d, "qs"), "50%");
    d->findChild<QPushButton*>("reinitialiserTout")->click();
    EXPECT_EQ(valeur(d, "qs"), "100%");
    EXPECT_FALSE(reinitialiserVisible(d));
    cliquerEditeur(d, "annuler");
  }));
  // The reset worked on the dialog's own values. Cancelling drops them, so the state still has 0.5
  // and nothing was written.
  EXPECT_EQ(etat.tweak(0)->qs, 0.5);
  EXPECT_FALSE(PreferencesStore::instance().containsKey("ecole_card_preset_tweaks"));
}

TEST_F(EditeurReglagesEssai, AStoredFactorOutOfRangeIsKeptUntilItsSliderMoves) {
  EtatCarte etat = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  // Both factors lie outside what their sliders can show, one above the end and one below the
  // start.
  etat.setTweak(0, PresetTweak{.fs = 2.0, .qs = 0.3});
  EXPECT_TRUE(regler(etat, [&](QDialog* d) {
    EXPECT_EQ(d->findChild<QSlider*>("curseur_fs")->value(), 16);
    EXPECT_EQ(valeur(d, "fs"), "200%");
    EXPECT_EQ(d->findChild<QSlider*>("curseur_qs")->value(), 0);
    // The new value comes from the slider's position, not from the old factor plus a step:
    // position 1 gives 0.55, where 0.3 + 0.05 would give 0.35. The "fs" slider is left alone and
    // its 2.0 must survive the apply.
    glisser(d, "qs", 1);
    cliquerEditeur(d, "appliquer");
  }));
  EXPECT_EQ(etat.tweak(0)->fs, 2.0);
  EXPECT_EQ(etat.tweak(0)->qs, 0.55);
}

TEST_F(EditeurReglagesEssai, EachKindWritesItsOwnKeyAndRetweakingKeepsTheOrder) {
  struct Cas {
    GenreCarte genre;
    const char* cle;
    const char* numero;
  };
  const Cas cas[] = {{GenreCarte::eleve, "ecole_card_preset_tweaks", "Matricule"},
                     {GenreCarte::travailleur, "travailleur_card_preset_tweaks", "Matricule"},
                     {GenreCarte::abonne, "abonne_card_preset_tweaks", "N° abonné"}};
  for (const Cas& c : cas) {
    // The three keys are cleared on every turn so that the count of written keys below sees this
    // kind's writes only.
    PreferencesStore::instance().remove("ecole_card_preset_tweaks");
    PreferencesStore::instance().remove("travailleur_card_preset_tweaks");
    PreferencesStore::instance().remove("abonne_card_preset_tweaks");
    EtatCarte etat = EtatCarte::charger(c.genre, PreferencesStore::instance());
    // Style 4 is edited twice with style 1 in between. Its factor goes 1.0, 1.05, 1.1, and its
    // entry must keep its first place instead of moving behind "1".
    for (int style : {4, 1, 4}) {
      etat.model = style;
      regler(etat, [&](QDialog* d) {
        bool libelle = false;
        for (QLabel* l : d->findChild<CurseurCompact*>("reglage_vms")->findChildren<QLabel*>())
          libelle |= l->text() == QString::fromUtf8(c.numero);
        EXPECT_TRUE(libelle) << c.cle;
        // The move is relative to the current position, so the second visit to style 4 also proves
        // that the editor reopened at the stored 1.05.
        glisser(d, "vms", d->findChild<QSlider*>("curseur_vms")->value() + 1);
        cliquerEditeur(d, "appliquer");
      });
    }
    // Each containsKey() adds 0 or 1; a total of 1 means that no other kind's key was touched.
    int ecrites = 0;
    for (const char* cle :
         {"ecole_card_preset_tweaks", "travailleur_card_preset_tweaks", "abonne_card_preset_tweaks"})
      ecrites += PreferencesStore::instance().containsKey(cle);
    EXPECT_EQ(ecrites, 1) << c.cle;
    EXPECT_EQ(PreferencesStore::instance().texte(c.cle),
              R"({"4":{"fs":1.0,"qs":1.0,"ps":1.0,"rns":1.0,"ris":1.0,"vns":1.0,"vms":1.1},)"
              R"("1":{"fs":1.0,"qs":1.0,"ps":1.0,"rns":1.0,"ris":1.0,"vns":1.0,"vms":1.05}})");
  }
}

TEST_F(EditeurReglagesEssai, WidthFollowsTheWindowAndFacesStackUnder460) {
  struct Cas {
    int fenetre;
    int largeur;
    bool cote;
  };
  // From 560 up the width is fixed at 520; below, it is 92% of the window. 520 gives 478.4, still
  // wide enough for two faces side by side, while 499 gives 459.08, just under 460, and stacks
  // them.
  for (const Cas& c : {Cas{800, 520, true}, Cas{560, 520, true}, Cas{520, 478, true}, Cas{499, 459, false}}) {
    ecran.resize(c.fenetre, 700);
    EXPECT_DOUBLE_EQ(cartes::largeurEditeur(c.fenetre), c.fenetre >= 560 ? 520 : c.fenetre * 0.92);
    EtatCarte etat = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
    regler(etat, [&](QDialog* d) {
      auto* r = d->findChild<QWidget*>("apercuRecto");
      auto* v = d->findChild<QWidget*>("apercuVerso");
      // The content gets the width, and both faces fit in it whole.
      auto* contenu = d->findChild<QScrollArea*>()->viewport();
      EXPECT_GE(contenu->width(), c.largeur) << c.fenetre;
      // The viewport may be up to 20 wider than the computed width, but never narrower.
      EXPECT_LE(contenu->width(), c.largeur + 20) << c.fenetre;
      EXPECT_LE(d->width(), c.fenetre);
      // The right edge of each face is translated into viewport coordinates, because the faces'
      // own x values are relative to their parent.
      for (QWidget* f : {r, v})
        EXPECT_LE(f->mapTo(contenu, QPoint(f->width(), 0)).x(), contenu->width()) << c.fenetre;
      // Equal tops mean side by side, different tops mean stacked.
      EXPECT_EQ(r->y() == v->y(), c.cote) << c.fenetre;
      EXPECT_EQ(r->width(), 210 + 2 * FaceCarte::kMarge);
      capturerEditeur(d, QStringLiteral("reglages_%1").arg(c.fenetre));
      // Cancelling leaves no tweak behind for the next width, and the result of regler() does not
      // matter here.
      cliquerEditeur(d, "annuler");
    });
  }
}
}  // namespace

namespace {
// An empty `existant` asks for a new template, a filled one for an edit. It is taken by value and
// moved on, so the editor works on its own copy. The message callback keeps the text and ignores
// the colour.
QCoro::Task<> editerEssaiModele(QWidget* ecran, EtatCarte* etat, std::optional<CustomTemplate> existant,
                                QStringList* messages, bool* enregistre, bool* fini) {
  *enregistre = co_await cartes::openTemplateEditor(
      ecran, etat, std::move(existant), etat->profil->donnees(eleveEssai(), contexteEleveEssai()),
      &PreferencesStore::instance(), [messages](const QString& t, QColor) { *messages << t; });
  *fini = true;
}

class EditeurModeleEssai : public TestEditeursCarte {
 protected:
  // The image chooser is set globally and may hold a lambda that refers to a test's local
  // variable. It must be cleared before the next test could call it.
  void TearDown() override {
    selecteurImage::setChoix({});
    TestEditeursCarte::TearDown();
  }
  bool editer(EtatCarte& etat, std::optional<CustomTemplate> existant,
              const std::function<void(QDialog*)>& agir) {
    bool enregistre = false, fini = false;
    auto t = editerEssaiModele(&ecran, &etat, std::move(existant), &messages, &enregistre, &fini);
    QDialog* d = dialogueEditeur("EditeurModele");
    EXPECT_TRUE(d);
    if (!d) return false;
    agir(d);
    EXPECT_TRUE(attendreQue([&] { return fini; }));
    return enregistre;
  }
  // Looks up the common button base class, so the same helper reads check boxes, palette swatches
  // and case choices.
  static bool coche(QDialog* d, const QString& nom) {
    return d->findChild<QAbstractButton*>(nom)->isChecked();
  }
  static bool visible(QDialog* d, const QString& nom) { return !d->findChild<QWidget*>(nom)->isHidden(); }
  // Searches by the start of the text because the label also carries the current value, as in
  // "Taille du texte : 100 %". The first match wins, and no match gives an empty string.
  static QString titre(QDialog* d, const QString& debut) {
    for (QLabel* l : d->findChildren<QLabel*>())
      if (l->text().startsWith(debut)) return l->text();
    return {};
  }
  QStringList messages;
};

TEST_F(EditeurModeleEssai, ANewTemplateStartsAtTheDefaultsAndABlankNameSavesAsMonModele) {
  EtatCarte etat = EtatCarte::charger(GenreCarte::eleve, PreferencesStore::instance());
  // The palette currently chosen for the card is the one a new template must start with, hence
  // palette_5 and not palette_0 below.
  etat.palette = 5;
  CustomTemplate premier = CustomTemplate::blank(0);
  premier.name = "Premier";
  etat.templates << premier;
  EXPECT_TRUE(editer(etat, std::nullopt, [&](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Nouveau modèle personnalisé");
    EXPECT_TRUE(coche(d, "palette_5"));
    EXPECT_FALSE(coche(d, "palette_0"));
    EXPECT_TRUE(coche(d, "showHeader"));
    EXPECT_FALSE(coche(d, "showBottomMatricule"));
    EXPECT_TRUE(coche(d, "texteSombre"));
    EXPECT_FALSE(coche(d, "texteClair"));
    EXPECT_TRUE(coche(d, "casse_0"));
    EXPECT_EQ(titre(d, "Taille du texte"), "Taille du texte : 100 %");
    EXPECT_EQ(titre(d, "Taille du QR"), "Taille du QR (verso) : 100 %");
    EXPECT_EQ(d->findChild<CurseurCompact*>("reglage_versoScanScale")->valeurTexte()->text(), "100%");
    EXPECT_EQ(d->findChild<CurseurCompact*>("reglage_vTop")->valeurTexte()->text(), "0");
    EXPECT_FALSE(visible(d, "reinitialiserMarges"));
    EXPECT_EQ(d->findChild<QComboBox*>("police")->currentText(), "Défaut");
    EXPECT_EQ(d->findChild<QComboBox*>("police")->count(), 10);
    // isVisibleTo(d) also takes the parents up to the dialog into account, unlike the hidden flag
    // read by visible().
    EXPECT_FALSE(d->findChild<QWidget*>("fondRecto")->findChild<QWidget*>("retirerFond")->isVisibleTo(d));
    auto* nom = d->findChild<QLineEdit*>("nomModele");
    nom->clear();
    // Spaces alone count as no name, so the save must fall back on the default one.
    QTest::keyClicks(nom, "   ");
    capturerEditeur(d, "modele_nouveau");
    cliquerEditeur(d, "enregistrer");
  }));
  ASSERT_EQ(etat.templates.size(), 2);
  const CustomTemplate& cree = etat.templates[1];
  // The id is made at creation and cannot be predicted, so it is copied over; the equality then
  // covers every other field it compares, name and palette 5 included.
  CustomTemplate attendu = CustomTemplate::blank(5);
  attendu.id = cree.id;
  EXPECT_EQ(cree, attendu);  // "Mon modèle" and every default
  EXPECT_EQ(etat.selectedCustomId, cree.id);
  EXPECT_EQ(PreferencesStore::instance().texte("ecole_card_selected_custom"), cree.id);
  // Parsing the stored text back must give the same list, the older template still first.
  EXPECT_EQ(EtatCarte::lireTemplates(PreferencesStore::instance().texte("ecole_card_templates")),
            etat.templates);
}

TEST_F(EditeurModeleEssai, CancelLeavesTheTemplateAndAnEditKeepsIdPlaceAndUntouchedValues) {
  EtatCarte etat = EtatCarte::charger(GenreCarte::travailleur, PreferencesStore::instance());
  CustomTemplate a = CustomTemplate::blank(1), b = CustomTemplate::blank(2);
  a.name = "A";
  b.name = "B";
  // Three values the dialog cannot show plainly or must react to: a scale past the slider's end, a
  // font missing from the list, and a margin that brings up the reset button.
  b.fontScale = 2.0;
  b.font = "Comic Inconnue";
  b.vLeft = 3;
  etat.templates << a << b;
  const CustomTemplate avant = b;
  EXPECT_FALSE(editer(etat, b, [&](QDialog* d) {
    d->findChild<QSlider*>("curseur_qrScale")->setValue(0);
    d->findChild<QAbstractButton*>("texteClair")->click();
    d->findChild<QPushButton*>("reinitialiserMarges")->click();
    cliquerEditeur(d, "annuler");
  }));
  // Three controls were changed before cancelling; the listed template must still equal the copy
  // taken beforehand, and no key may appear.
  EXPECT_EQ(etat.templates[1], avant);
  EXPECT_FALSE(PreferencesStore::instance().containsKey("service_card_templates"));

  EXPECT_TRUE(editer(etat, b, [&](QDialog* d) {
    EXPECT_EQ(d->windowTitle(), "Modifier le modèle");
    EXPECT_EQ(titre(d, "Taille du texte"), "Taille du texte : 200 %");
    // The slider stops at its end, position 10, while the title still tells the real 200 %.
    EXPECT_EQ(d->findChild<QSlider*>("curseur_fontScale")->value(), 10);
    // An unknown font is shown as the default entry, yet its name must come back unchanged after
    // the save, since the combo box was not touched.
    EXPECT_EQ(d->findChild<QComboBox*>("police")->currentText(), "Défaut");
    // The worker's wording of the number.
    EXPECT_EQ(d->findChild<QAbstractButton*>("showBottomMatricule")->text(), "Matricule en bas du recto");
    EXPECT_TRUE(visible(d, "reinitialiserMarges"));
    d->findChild<QPushButton*>("reinitialiserMarges")->click();
    EXPECT_FALSE(visible(d, "reinitialiserMarges"));
    // Setting one margin after the reset separates the two effects: vTop ends at 5 and vLeft,
    // which was 3, stays at 0.
    d->findChild<QSlider*>("curseur_vTop")->setValue(5);
    EXPECT_TRUE(visible(d, "reinitialiserMarges"));
    d->findChild<QAbstractButton*>("casse_3")->click();
    d->findChild<QAbstractButton*>("palette_4")->click();
    EXPECT_TRUE(coche(d, "palette_4"));
    // Picking a palette must release the earlier one.
    EXPECT_FALSE(coche(d, "palette_2"));
    auto* nom = d->findChild<QLineEdit*>("nomModele");
    nom->clear();
    QTest::keyClicks(nom, "  Bleu  ");
    cliquerEditeur(d, "enregistrer");
  }));
  ASSERT_EQ(etat.templates.size(), 2);
  const CustomTemplate& apres = etat.templates[1];
  EXPECT_EQ(apres.id, b.id);
  EXPECT_EQ(apres.name, "Bleu");
  EXPECT_EQ(apres.fontScale, 2.0);
  EXPECT_EQ(apres.font, "Comic Inconnue");
  EXPECT_EQ(apres.vTop, 5.0);
  EXPECT_EQ(apres.vLeft, 0.0);
  EXPECT_EQ(apres.nameCase, 3);
  EXPECT_EQ(apres.paletteIndex, 4);
  EXPECT_EQ(etat.selectedCustomId, b.id);
  // The worker's templates use the "service_" prefix, although the same kind's size factors are
  // stored under "travailleur_".
  EXPECT_TRUE(PreferencesStore::instance().containsKey("service_card_templates"));
}

TEST_F(EditeurModeleEssai, APickedPictureLandsShrunkInCardBgAndAFailedPickSaysWhy) {
  const QString grande = dossier() + "/grande.jpg";
  QImage image(4000, 2500, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  ASSERT_TRUE(image.save(grande, "JPEG"));
  QString reponse = grande;
  // The lambda reads `reponse` at each call, so changing the variable later is enough to send the
  // second pick elsewhere.
  selecteurImage::setChoix([&reponse](QWidget*) -> QCoro::Task<QString> { co_return QString(reponse); });
  EtatCarte etat = EtatCarte::charger(GenreCarte::abonne, PreferencesStore::instance());
  CustomTemplate t = CustomTemplate::blank(0);
  t.versoBg = dossier() + "/parti.jpg";  // a file that is gone
  etat.templates << t;
  EXPECT_TRUE(editer(etat, t, [&](QDialog* d) {
    EXPECT_EQ(d->findChild<QAbstractButton*>("showBottomMatricule")->text(), "N° Abonné en bas du recto");
    auto* recto = d->findChild<QWidget*>("fondRecto");
    auto* verso = d->findChild<QWidget*>("fondVerso");
    // The remove button depends on a path being set, not on the file existing; otherwise a lost
    // picture could not be taken off.
    EXPECT_TRUE(verso->findChild<QWidget*>("retirerFond")->isVisibleTo(d));
    EXPECT_FALSE(recto->findChild<QWidget*>("retirerFond")->isVisibleTo(d));
    const QImage grise = recto->findChild<QLabel*>("vignette")->pixmap().toImage();
    recto->findChild<QPushButton*>("choisirFond")->click();
    // The pick ends asynchronously, and the remove button appearing is the sign that the picture
    // has been taken in.
    ASSERT_TRUE(attendreQue([&] { return recto->findChild<QWidget*>("retirerFond")->isVisibleTo(d); }));
    EXPECT_NE(recto->findChild<QLabel*>("vignette")->pixmap().toImage(), grise);
    capturerEditeur(d, "modele_fond");
    reponse = dossier() + "/absente.jpg";
    verso->findChild<QPushButton*>("choisirFond")->click();
    ASSERT_TRUE(attendreQue([&] { return !messages.isEmpty(); }));
    verso->findChild<QToolButton*>("retirerFond")->click();
    cliquerEditeur(d, "enregistrer");
  }));
  const CustomTemplate& apres = etat.templates[0];
  EXPECT_TRUE(apres.versoBg.isEmpty());
  // The template must point to a copy in the card_bg folder, not to the picked file, and that copy
  // is reduced from 4000 to 1100 pixels wide.
  EXPECT_EQ(QFileInfo(apres.rectoBg).dir().path(), dossier() + "/Documents/card_bg");
  EXPECT_TRUE(QFileInfo(apres.rectoBg).fileName().startsWith("bg_"));
  EXPECT_EQ(QImage(apres.rectoBg).width(), 1100);
  EXPECT_TRUE(messages.value(0).startsWith("Erreur image : ")) << messages.value(0).toStdString();
  // The prefix "Erreur image : " is 15 characters long, so a longer message proves that a reason
  // follows it.
  EXPECT_GT(messages.value(0).size(), 15);
}
}  // namespace
