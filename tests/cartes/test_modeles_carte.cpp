/*
 * Checks how card templates, size tweaks and the state of a card screen are read from JSON and
 * from the preferences store, and written back. Parsing tests hand literal JSON to fromJson,
 * lireTemplates and lireTweaks; state tests set keys in the shared PreferencesStore, call
 * EtatCarte::charger and compare fields, then change the state and look at the keys it wrote. The
 * key prefix depends on the kind of card: pupils read ecole_ keys, while workers and subscribers
 * share the service_ ones for model, templates and selection. Tweaks are the exception and stay
 * apart for each kind.
 */
#include <climits>

#include <QJsonDocument>
#include <QJsonObject>

#include "cartes/etat_carte.h"
#include "cartes/modeles_carte.h"
#include "core/horloge.h"
#include "core/preferences_store.h"
#include "support/fixtures.h"

namespace {
// Text that does not parse, or is not an object, gives an empty object here, so a slip in a test's
// JSON shows up as default values and not as a parse error.
QJsonObject objetModele(const char* json) { return QJsonDocument::fromJson(json).object(); }

class ModelesCarte : public TestDonnees {};

// Reading never fails as a whole: a member that is absent or of the wrong type falls back on its
// own, and the others are still read.
TEST_F(ModelesCarte, LitUnModeleSelonLesTypesDeSesMembres) {
  const CustomTemplate seul = CustomTemplate::fromJson(objetModele(R"({"name":"Bleu"})"));
  CustomTemplate attendu;
  attendu.name = "Bleu";
  // Comparing with a default-built template proves that reading the name left every other compared
  // member at its default.
  EXPECT_EQ(seul, attendu);
  EXPECT_EQ(seul.id, "tpl_0");
  EXPECT_TRUE(seul.showHeader);
  EXPECT_EQ(CustomTemplate::fromJson({}), CustomTemplate{});
  EXPECT_EQ(CustomTemplate::fromJson({}).name, "Mon modèle");

  struct Cas {
    const char* json;
    std::function<bool(const CustomTemplate&)> verifie;
  };
  // Absent and null keep a flag's default, but any other non-boolean reads as false: showHeader is
  // true for null and false for the text "true". Numbers are not taken from text, so "1.2" gives
  // the default scale 1.0. Indexes are cut towards zero, 3.7 to 3 and -1.5 to -1. The range test
  // follows the cut: 2147483647.9 still gives INT_MAX, while 2147483648 gives 0.
  const Cas cas[] = {
      {R"({"showHeader":false})", [](const CustomTemplate& t) { return !t.showHeader; }},
      {R"({"showHeader":null})", [](const CustomTemplate& t) { return t.showHeader; }},
      {R"({"showHeader":"true"})", [](const CustomTemplate& t) { return !t.showHeader; }},
      {R"({"lightText":"true","showBottomMatricule":1})",
       [](const CustomTemplate& t) { return !t.lightText && !t.showBottomMatricule; }},
      {R"({"lightText":true,"showBottomMatricule":true})",
       [](const CustomTemplate& t) { return t.lightText && t.showBottomMatricule; }},
      {R"({"fontScale":2})", [](const CustomTemplate& t) { return t.fontScale == 2.0; }},
      {R"({"fontScale":"1.2","vTop":"12","qrScale":null})",
       [](const CustomTemplate& t) { return t.fontScale == 1.0 && t.vTop == 0.0 && t.qrScale == 1.0; }},
      {R"({"paletteIndex":3.7,"nameCase":"1"})",
       [](const CustomTemplate& t) { return t.paletteIndex == 3 && t.nameCase == 0; }},
      {R"({"paletteIndex":2.9,"nameCase":-1.5})",
       [](const CustomTemplate& t) { return t.paletteIndex == 2 && t.nameCase == -1; }},
      {R"({"paletteIndex":"3","id":null,"name":null})",
       [](const CustomTemplate& t) {
         // A null id or name takes the default text, not an empty one; a numeric id, as in the
         // next row, is turned into text.
         return t.paletteIndex == 0 && t.id == "tpl_0" && t.name == "Mon modèle";
       }},
      {R"({"id":7,"rectoBg":null,"font":"Lato"})",
       [](const CustomTemplate& t) { return t.id == "7" && t.rectoBg.isEmpty() && t.font == "Lato"; }},
      {R"({"vLeft":-4.5,"paletteIndex":12})",
       [](const CustomTemplate& t) { return t.vLeft == -4.5 && t.paletteIndex == 12; }},
      // Past the int range an index is no index: the default, never an undefined cast.
      {R"({"paletteIndex":1e300,"nameCase":-3e10})",
       [](const CustomTemplate& t) { return t.paletteIndex == 0 && t.nameCase == 0; }},
      {R"({"paletteIndex":2147483647.9,"nameCase":-2147483648})",
       [](const CustomTemplate& t) { return t.paletteIndex == INT_MAX && t.nameCase == INT_MIN; }},
      {R"({"paletteIndex":2147483648,"nameCase":-2147483649})",
       [](const CustomTemplate& t) { return t.paletteIndex == 0 && t.nameCase == 0; }},
  };
  // The predicates cannot be printed, so the JSON itself names the failing row.
  for (const Cas& c : cas) EXPECT_TRUE(c.verifie(CustomTemplate::fromJson(objetModele(c.json)))) << c.json;
  // A JSON boolean is not a number: true yields the fallback 0.5, not 1.0.
  EXPECT_EQ(CustomTemplate::d(QJsonValue(3), 1.0), 3.0);
  EXPECT_EQ(CustomTemplate::d(QJsonValue(true), 0.5), 0.5);
}

TEST_F(ModelesCarte, EcritLesVingtDeuxMembresDansLOrdreEtLesRelit) {
  CustomTemplate t;
  t.id = "tpl_1733929200123456";
  t.name = "Élégant \"bleu\"";
  t.rectoBg = "/docs/card_bg/a.png";
  t.versoBg = "";
  t.font = "Playfair Display";
  t.fontScale = 1.0;
  t.qrScale = 1.25;
  t.photoScale = 0.7;
  t.paletteIndex = 4;
  t.lightText = true;
  t.showHeader = false;
  t.showBottomMatricule = true;
  t.vTop = 12.0;
  t.vRight = 0.5;
  t.vBottom = 0.0;
  t.vLeft = 40.0;
  t.rectoNameScale = 1.8;
  t.rectoInfoScale = 0.6;
  t.versoNameScale = 1.1;
  t.versoMatriculeScale = 1.3;
  t.versoScanScale = 0.9;
  t.nameCase = 3;
  // The text is compared as a whole, so order and number format count too. A QJsonObject would
  // sort its keys and print 1.0 as 1; here doubles keep their ".0" while paletteIndex and nameCase
  // are written as plain integers.
  EXPECT_EQ(
      t.toJson(),
      R"({"id":"tpl_1733929200123456","name":"Élégant \"bleu\"","rectoBg":"/docs/card_bg/a.png","versoBg":"",)"
      R"("font":"Playfair Display","fontScale":1.0,"qrScale":1.25,"photoScale":0.7,"paletteIndex":4,)"
      R"("lightText":true,"showHeader":false,"showBottomMatricule":true,"vTop":12.0,"vRight":0.5,)"
      R"("vBottom":0.0,"vLeft":40.0,"rectoNameScale":1.8,"rectoInfoScale":0.6,"versoNameScale":1.1,)"
      R"("versoMatriculeScale":1.3,"versoScanScale":0.9,"nameCase":3})");
  // Most members hold a value other than their default, so one that the reader skipped would break
  // the equality: paletteIndex, for instance, would come back as 0 instead of 4.
  EXPECT_EQ(CustomTemplate::fromJson(QJsonDocument::fromJson(t.toJson()).object()), t);
  EXPECT_EQ(PresetTweak{}.toJson(),
            R"({"fs":1.0,"qs":1.0,"ps":1.0,"rns":1.0,"ris":1.0,"vns":1.0,"vms":1.0})");
}

TEST_F(ModelesCarte, UnNouveauModeleTientSonIdentifiantDeLHorlogeEtLaPaletteDeLEcran) {
  // Later than any clock an earlier test ran on: ids only ever go up within one run.
  horloge::fixer(QDateTime::fromMSecsSinceEpoch(4102444800123));
  // Both templates are made while the clock stands still, so time alone cannot tell their ids
  // apart.
  const CustomTemplate a = CustomTemplate::blank(3);
  const CustomTemplate b = CustomTemplate::blank(3);
  horloge::reinitialiser();
  // The id is "tpl_", the clock's 4102444800123 milliseconds, then three more digits, 000 for the
  // first one made in that tick.
  EXPECT_EQ(a.id, "tpl_4102444800123000");
  EXPECT_NE(a.id, b.id);  // two in the same tick
  CustomTemplate attendu;
  attendu.id = a.id;
  attendu.paletteIndex = 3;
  EXPECT_EQ(a, attendu);
}

// Stored choices are brought into range on loading: model 12 becomes 9 and -3 becomes 0, palette
// -1 becomes 0 and 8 becomes 5. A template's own paletteIndex is not limited this way when parsed;
// 12 stays 12 there.
TEST_F(ModelesCarte, ChargeLesChoixDeChaqueGenreDeCarte) {
  auto& p = PreferencesStore::instance();
  p.setInt("ecole_card_model", 12);
  p.setInt("ecole_card_palette", -1);
  p.setInt("service_card_model", -3);
  p.setInt("service_card_palette", 8);
  p.setBool("service_card_show_entree", false);
  p.setString("entreprise", "Complexe Scolaire Lumière");
  p.setString("carte_service_mention", "Valable 1 an");
  const EtatCarte eleve = EtatCarte::charger(GenreCarte::eleve, p);
  EXPECT_EQ(eleve.model, 9);
  EXPECT_EQ(eleve.palette, 0);
  // The mention is stored, but under a service key, so the pupil state leaves it empty.
  EXPECT_TRUE(eleve.mention.isEmpty());
  const EtatCarte travailleur = EtatCarte::charger(GenreCarte::travailleur, p);
  EXPECT_EQ(travailleur.model, 0);
  EXPECT_EQ(travailleur.palette, 5);
  // This key was never set: a date switch is on unless the store says otherwise.
  EXPECT_TRUE(travailleur.showNaissance);
  EXPECT_FALSE(travailleur.showEntree);
  EXPECT_EQ(travailleur.mention, "Valable 1 an");
  EXPECT_EQ(travailleur.entreprise, "Complexe Scolaire Lumière");
}

TEST_F(ModelesCarte, LitLaListeDesModelesEtNeGardeQueLeChoixQuiExiste) {
  struct Cas {
    const char* texte;
    int nombre;
  };
  // Only an array is a list of templates, and only its objects count. Of the six elements in the
  // last text, the number, the string, the null and the nested array are dropped, which leaves
  // two.
  for (const Cas& c : {Cas{R"({"id":"tpl_1"})", 0}, Cas{"pas du JSON", 0}, Cas{"", 0},
                       Cas{R"([{"id":"tpl_1"},3,"x",null,{"id":"tpl_2","name":"B"},[]])", 2}})
    EXPECT_EQ(EtatCarte::lireTemplates(c.texte).size(), c.nombre) << c.texte;

  auto& p = PreferencesStore::instance();
  p.setString("service_card_templates", R"([{"id":"tpl_1"},{"id":"tpl_2","name":"B"}])");
  // No stored template has this id, so loading must drop the selection instead of keeping an id
  // that leads nowhere.
  p.setString("service_card_selected_custom", "tpl_9");
  EXPECT_FALSE(EtatCarte::charger(GenreCarte::abonne, p).selectedCustomId.has_value());
  p.setString("service_card_selected_custom", "tpl_2");
  const EtatCarte e = EtatCarte::charger(GenreCarte::abonne, p);
  // Stops the test on null, because the next line dereferences the result.
  ASSERT_TRUE(e.customSel());
  EXPECT_EQ(e.customSel()->name, "B");
  EXPECT_EQ(e.activeTweak(), PresetTweak{});  // a template chosen: neutral sizes
}

TEST_F(ModelesCarte, LitLesReglagesDansLeurOrdreEtSauteLesMembresIllisibles) {
  // "abc" and "x1" are not indexes and the value of "2" is not an object, so entries 7 and 3
  // remain. A QJsonObject would hand its keys out sorted, which is why the order is worth
  // checking.
  const auto t = EtatCarte::lireTweaks(
      R"({"7":{"fs":1.2},"abc":{"fs":0.8},"2":5,"3":{"fs":"1.1","qs":0.5,"vms":1},"x1":{}})");
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t[0].first, 7);  // stored order, not sorted
  EXPECT_EQ(t[0].second.fs, 1.2);
  EXPECT_EQ(t[1].first, 3);
  EXPECT_EQ(t[1].second.fs, 1.0);
  EXPECT_EQ(t[1].second.qs, 0.5);
  // Broken text yields nothing at all, even though the entry for 3 is complete before the error.
  EXPECT_TRUE(EtatCarte::lireTweaks(R"({"3":{"fs":1.2}, oups)").isEmpty());
  EXPECT_TRUE(EtatCarte::lireTweaks("[1]").isEmpty());

  auto& p = PreferencesStore::instance();
  p.setString("travailleur_card_preset_tweaks", R"({"7":{"fs":1.2},"3":{"qs":0.5}})");
  // activeTweak looks up the tweak of the current model, so model 3 is what brings out qs 0.5
  // below.
  p.setInt("service_card_model", 3);
  EtatCarte e = EtatCarte::charger(GenreCarte::travailleur, p);
  EXPECT_EQ(e.activeTweak().qs, 0.5);
  EXPECT_TRUE(EtatCarte::charger(GenreCarte::abonne, p).tweaks.isEmpty());  // held apart per kind
  PresetTweak neutre;
  // Setting a neutral tweak amounts to removing it: 7 had fs 1.2 and disappears from the saved
  // text, and 4 never enters it. Only 3, left untouched, and 9, with ps 1.5, are written.
  e.setTweak(7, neutre);
  PresetTweak grand;
  grand.ps = 1.5;
  e.setTweak(9, grand);
  e.setTweak(4, neutre);
  e.savePresetTweaks(p);
  EXPECT_EQ(p.texte("travailleur_card_preset_tweaks"),
            R"({"3":{"fs":1.0,"qs":0.5,"ps":1.0,"rns":1.0,"ris":1.0,"vns":1.0,"vms":1.0},)"
            R"("9":{"fs":1.0,"qs":1.0,"ps":1.5,"rns":1.0,"ris":1.0,"vns":1.0,"vms":1.0}})");
  // A neutral tweak read back from the store is still not written.
  e.tweaks.append({5, neutre});
  // The neutral entry was appended directly, past setTweak, so it is the saving step that has to
  // filter it out.
  e.savePresetTweaks(p);
  EXPECT_FALSE(p.texte("travailleur_card_preset_tweaks").contains("\"5\""));
}

TEST_F(ModelesCarte, EnregistreLesChoixLaSelectionEtLaSuppression) {
  auto& p = PreferencesStore::instance();
  EtatCarte e = EtatCarte::charger(GenreCarte::travailleur, p);
  CustomTemplate a;
  a.id = "tpl_a";
  CustomTemplate b;
  b.id = "tpl_b";
  // The same id stands twice, to show that one deletion removes every template that bears it.
  e.templates = {a, b, a};
  e.palette = 2;
  e.showNaissance = false;
  // Choosing a preset saves the whole choice, including the palette and the switch that were only
  // set on the fields above. Having no template is stored as an empty string, not as a missing
  // key.
  e.selectPreset(6, p);
  EXPECT_EQ(p.valeur("service_card_model"), QVariant::fromValue<qint64>(6));
  EXPECT_EQ(p.valeur("service_card_palette"), QVariant::fromValue<qint64>(2));
  EXPECT_EQ(p.valeur("service_card_show_naissance"), QVariant(false));
  EXPECT_EQ(p.valeur("service_card_show_entree"), QVariant(true));
  EXPECT_EQ(p.valeur("service_card_selected_custom"), QVariant(QString()));
  e.selectCustom("tpl_b", p);
  EXPECT_EQ(p.texte("service_card_selected_custom"), "tpl_b");
  // Deleting a template that is not selected leaves the selection alone; deleting the selected
  // one, further down, clears it in memory and in the store.
  e.supprimerModele("tpl_a", p);
  EXPECT_EQ(e.templates.size(), 1);
  EXPECT_EQ(e.selectedCustomId.value_or(""), "tpl_b");
  EXPECT_EQ(EtatCarte::lireTemplates(p.texte("service_card_templates")).size(), 1);
  e.supprimerModele("tpl_b", p);
  EXPECT_FALSE(e.selectedCustomId.has_value());
  EXPECT_EQ(p.texte("service_card_selected_custom"), "");
  EXPECT_EQ(p.texte("service_card_templates"), "[]");
  // The subscriber screen shares the templates and the choice, and writes no date switch.
  EtatCarte abonne = EtatCarte::charger(GenreCarte::abonne, p);
  // The key exists from the worker's save, so it is removed first; otherwise its presence after
  // saveChoice would prove nothing.
  p.remove("service_card_show_entree");
  abonne.saveChoice(p);
  EXPECT_FALSE(p.containsKey("service_card_show_entree"));
  EXPECT_EQ(abonne.model, 6);
}
}  // namespace
