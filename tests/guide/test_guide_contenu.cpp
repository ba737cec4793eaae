/*
 * Checks the guide's data side: lenient reading of lessons from JSON, example questions, the
 * device identifier, events posted to the public endpoint, the stored copy of the content and the
 * WAV header for voice questions. The plain TEST cases work mostly on values built in place. The
 * TEST_F cases talk to a local server through aide() and share the PreferencesStore singleton, so
 * a key written in one step is seen by the next. Where a view is opened, its stored copy is
 * prepared first, the server's mode is set next, and the test then waits for charge() before
 * looking at the result.
 */
#include <QAudioDevice>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMediaDevices>
#include <QtEndian>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "guide/aide_serveur.h"
#include "guide/guide_contenu.h"
#include "guide/guide_meruva_vue.h"
#include "guide_fixture.h"
#include "serveur_essai/endpoint_guide_public.h"
#include "serveur_essai/serveur_essai.h"
#include "support/serveur_essai_fixture.h"

namespace {

// The bytes are UTF-8, which is why callers pass them through QString::fromUtf8 before storing
// them as a preference.
QByteArray enJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// Holds exactly one lesson, so a size of 1 points to the stored copy, while the server's "lecons"
// mode gives 5.
QJsonObject contenuUneLecon(const QString& titre) {
  return QJsonObject{{"lecons", QJsonArray{leconEssai(QStringLiteral("gardee"), titre)}},
                     {"categories", QJsonArray{}}};
}

}  // namespace

// Feeds the readers one lesson whose fields mostly have the wrong type. The rule checked is that a
// bad field reads as an empty or zero value and does not spoil its neighbours.
TEST(GuideLecon, Lecteurs) {
  const QJsonObject o = QJsonDocument::fromJson(R"({
    "id": 12, "description": {"x": 1}, "categorieId": null,
    "chapitres": [{"t": 75.9, "titre": "Fin"}, {"titre": "Sans début"}, "pause", {"t": "10", "titre": 7}],
    "etapes": [{"texte": "Un"}, {}, 3],
    "motsCles": ["caisse", 3, true], "questions": "pas une liste", "secteurs": ["ECOLE"],
    "vues": 1, "telechargements": 0, "regles": 3.99, "ordreBienDemarrer": "2",
    "media": {"type": "video", "url": "http://x/v.mp4"}, "bienDemarrer": 1
  })")
                            .object();
  const _Lecon l(o);
  // A numeric id becomes text, so lessons can be compared by string whichever form the server
  // sends.
  EXPECT_EQ(l.id(), QStringLiteral("12"));
  EXPECT_EQ(l.titre(), QString());
  EXPECT_EQ(l.description(), QString());  // an object reads as missing
  EXPECT_EQ(l.categorieId(), QString());
  // Four entries go in and three come out: the bare text "pause" is not an object and is dropped,
  // which moves the last chapter to index 2.
  ASSERT_EQ(l.chapitres().size(), 3);
  // Times are cut, not rounded: 75.9 gives 75.
  EXPECT_EQ(tChapitre(l.chapitres().at(0)), 75);
  EXPECT_EQ(tChapitre(l.chapitres().at(1)), 0);
  EXPECT_EQ(tChapitre(l.chapitres().at(2)), 0);  // a text where a number is expected
  // Titles are converted to text where times are not: the number 7 becomes "7", yet the text "10"
  // given as a time counts as 0.
  EXPECT_EQ(titreChapitre(l.chapitres().at(2)), QStringLiteral("7"));
  EXPECT_EQ(l.motsCles(), (QStringList{"caisse", "3", "true"}));
  // A text in place of a list gives an empty list, not a list of one item.
  EXPECT_TRUE(l.questions().isEmpty());
  EXPECT_EQ(l.regles(), 3);
  EXPECT_EQ(l.ordreBienDemarrer(), 0);
  EXPECT_FALSE(l.bienDemarrer());  // only true itself counts
  EXPECT_EQ(l.typeMedia(), QStringLiteral("video"));
  // The download count is 0 and leaves no trace in the line, separator included. The one view is
  // singular and the 3, cut from 3.99, takes the plural.
  EXPECT_EQ(_compteurs(l), QStringLiteral("1 vue · 3 problèmes réglés"));

  const LeconCherchee c = l.cherchee();
  EXPECT_EQ(c.id, QStringLiteral("12"));
  // The empty object stays as an empty step, whereas the bare number 3 is dropped, so two of the
  // three entries remain.
  EXPECT_EQ(c.etapes, (QStringList{"Un", ""}));
  ASSERT_EQ(c.chapitres.size(), 3);
  EXPECT_EQ(c.chapitres.at(0).t, 75);
  EXPECT_EQ(c.chapitres.at(1).titre, QStringLiteral("Sans début"));

  // An unknown type such as "film" reads as no media, and so does a media field that is not an
  // object.
  EXPECT_EQ(_Lecon(QJsonObject{{"media", QJsonObject{{"type", "film"}}}}).typeMedia(), QString());
  EXPECT_EQ(_Lecon(QJsonObject{{"media", "video"}}).typeMedia(), QString());
  EXPECT_TRUE(_Lecon(QJsonObject{{"bienDemarrer", true}}).bienDemarrer());
}

TEST(GuideLecon, PourQuiCompteursEtMinutes) {
  // The audience is narrowed when tousSecteurs is the boolean false and the sector list has
  // entries. A missing flag, the text "false" or an empty list all fall back to "Tous les
  // secteurs".
  const struct {
    QJsonObject donnees;
    const char* pourQui;
  } publics[] = {
      {{{"secteurs", QJsonArray{"ECOLE"}}}, "Tous les secteurs"},
      {{{"secteurs", QJsonArray{"ECOLE"}}, {"tousSecteurs", false}}, "ECOLE"},
      {{{"secteurs", QJsonArray{"ECOLE", "HOTEL"}}, {"tousSecteurs", false}}, "ECOLE, HOTEL"},
      {{{"tousSecteurs", false}}, "Tous les secteurs"},
      {{{"secteurs", QJsonArray{"ECOLE"}}, {"tousSecteurs", "false"}}, "Tous les secteurs"},
  };
  for (const auto& c : publics) EXPECT_EQ(_Lecon(c.donnees).pourQui(), QString::fromUtf8(c.pourQui));

  // Parts equal to zero are left out together with their separator, so three zeros give an empty
  // line and 0, 5, 0 gives the downloads alone.
  const struct {
    int vues, telechargements, regles;
    const char* ligne;
  } compteurs[] = {
      {1, 0, 3, "1 vue · 3 problèmes réglés"},
      {0, 0, 0, ""},
      {2, 1, 1, "2 vues · 1 téléchargement · 1 problème réglé"},
      {0, 5, 0, "5 téléchargements"},
  };
  for (const auto& c : compteurs)
    EXPECT_EQ(_compteurs(_Lecon(QJsonObject{
                  {"vues", c.vues}, {"telechargements", c.telechargements}, {"regles", c.regles}})),
              QString::fromUtf8(c.ligne));
  // A count sent as text is not parsed: "12" counts as 0 and the line stays empty.
  EXPECT_EQ(_compteurs(_Lecon(QJsonObject{{"vues", "12"}})), QString());

  // Minutes run past 59 without turning into hours: 3725 s is 62 × 60 + 5, hence "62:05". Seconds
  // are padded to two digits. Naming std::pair on the first element is enough, since the others
  // are converted to that type.
  for (const auto& [s, texte] :
       {std::pair{5, "0:05"}, {75, "1:15"}, {3725, "62:05"}, {0, "0:00"}, {60, "1:00"}})
    EXPECT_EQ(_mmss(s), QString::fromLatin1(texte));
}

TEST(GuideLecon, ContenuEtMoments) {
  // The entries "x" and null are skipped, leaving two lessons. The categories field is an object
  // instead of a list and reads as empty without making the whole content fail.
  const auto contenu =
      lireContenuGuide(R"({"lecons": [{"id": 1}, "x", null, {"id": 2}], "categories": {"id": "c"}})");
  ASSERT_TRUE(contenu);
  EXPECT_EQ(leconsDuContenu(*contenu).size(), 2);
  EXPECT_TRUE(categoriesDuContenu(*contenu).isEmpty());
  // The root has to be a JSON object. An array or an HTML page gives no content at all, which
  // callers can tell apart from an empty guide.
  EXPECT_FALSE(lireContenuGuide("[1, 2]"));
  EXPECT_FALSE(lireContenuGuide("<html>"));
  EXPECT_TRUE(leconsDuContenu(QJsonObject{{"lecons", QJsonValue::Null}}).isEmpty());

  // Chapters start at 0, 40 and 90 s, and a moment belongs to the last one begun by then. "1:05"
  // is 65 s and gives index 1, "0:39" gives 0, and "1:30" is exactly 90 s and already gives 2.
  // Unreadable parts count as zero, so "x:50" is 50 s. An empty moment gives -1.
  const _Lecon l(QJsonObject{
      {"chapitres", QJsonArray{QJsonObject{{"t", 0}}, QJsonObject{{"t", 40}}, QJsonObject{{"t", 90}}}}});
  for (const auto& [moment, chapitre] :
       {std::pair{"1:05", 1}, {"abc", 0}, {"", -1}, {"2", 2}, {"0:39", 0}, {"1:30", 2}, {"x:50", 1}})
    EXPECT_EQ(chapitreDuMoment(l, QString::fromLatin1(moment)), chapitre) << moment;
  // The unreadable moment counts as 0 s, which comes before the sole chapter at 5 s, so -1 also
  // means that no chapter has begun yet.
  EXPECT_EQ(chapitreDuMoment(_Lecon(QJsonObject{{"chapitres", QJsonArray{QJsonObject{{"t", 5}}}}}),
                             QStringLiteral("abc")),
            -1);
}

TEST(GuideLecon, Exemples) {
  const QList<_Lecon> lecons{
      _Lecon(QJsonObject{{"questions", QJsonArray{"  changer le logo  ", "court", "Changer le LOGO"}}}),
      _Lecon(
          QJsonObject{{"questions", QJsonArray{QString(91, QLatin1Char('a')), "éditer un reçu", "👍👍👍👍👍👍"}}}),
  };
  // Questions are trimmed and given a capital first letter, and repeats are dropped whatever their
  // case. The 5-letter "court" and the 91-letter text fall outside the accepted lengths. The emoji
  // line guards the capital step against splitting a surrogate pair.
  EXPECT_EQ(exemplesDuGuide(lecons), (QStringList{"Changer le logo", "Éditer un reçu", "👍👍👍👍👍👍"}));
}

TEST_F(TestGuide, IdentifiantDeLAppareil) {
  auto& prefs = PreferencesStore::instance();
  // Ten characters are too few, so this value has to be replaced. The 16-character value further
  // down is kept as it is.
  prefs.setString(QStringLiteral("guide_appareil"), QStringLiteral("abcdefghij"));
  const QString nouveau = _appareil();
  EXPECT_EQ(nouveau.size(), 24);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z0-9]{24}$")).match(nouveau).hasMatch())
      << nouveau.toStdString();
  // The new identifier is written back at once, so the next call returns the same one.
  EXPECT_EQ(prefs.texte(QStringLiteral("guide_appareil")), nouveau);
  EXPECT_EQ(_appareil(), nouveau);

  prefs.setString(QStringLiteral("guide_appareil"), QStringLiteral("0123456789abcdef"));
  EXPECT_EQ(_appareil(), QStringLiteral("0123456789abcdef"));

  prefs.remove(QStringLiteral("guide_appareil"));
  quint32 n = 0;
  // Replaces the random source with a counter, so the draws are 0, 1, 2 and so on. The 24 letters
  // from a to x then show that one draw is made per character and that the letters open the
  // alphabet.
  setSourceAleatoireGuide([&n](quint32 borne) { return n++ % borne; });
  EXPECT_EQ(_appareil(), QStringLiteral("abcdefghijklmnopqrstuvwx"));
}

TEST_F(TestGuide, EvenementsAvecOuSansAppareil) {
  // Twenty characters, so it is kept even with its dashes and plus sign: a stored identifier is
  // not held to the a-z0-9 form of a new one.
  PreferencesStore::instance().setString(QStringLiteral("guide_appareil"),
                                         QStringLiteral("appareil-de-test-16+"));
  attendre(posterEvenement(QJsonObject{{"action", "recherche"}, {"app", "meruva"}, {"q", "zebre"}}));
  for (const char* action : {"vue", "avis", "telechargement"})
    attendre(posterEvenement(QJsonObject{{"action", action}, {"lecon", "12"}}));
  ASSERT_EQ(postes(QStringLiteral("recherche")).size(), 1);
  // A search is posted without the device identifier, while the three actions tied to a lesson
  // carry it.
  EXPECT_FALSE(postes(QStringLiteral("recherche")).first().contains(QStringLiteral("appareil")));
  for (const char* action : {"vue", "avis", "telechargement"}) {
    ASSERT_EQ(postes(QString::fromLatin1(action)).size(), 1) << action;
    EXPECT_EQ(postes(QString::fromLatin1(action)).first().value(QStringLiteral("appareil")).toString(),
              QStringLiteral("appareil-de-test-16+"));
  }
  const RequeteHttp r = aide().requetesRecues(QStringLiteral("/guidePublic")).first();
  EXPECT_EQ(r.entete("Content-Type"), QByteArray("application/json"));

  // A server that does not answer costs the caller nothing, and nothing is tried again.
  aide().oublierRequetes();
  ComportementEssai panne;
  panne.statut = 500;
  aide().setComportement(QStringLiteral("/guidePublic"), panne);
  // Unlike posterEvenement, this call is not awaited, so the test has to wait for the request to
  // arrive before counting.
  _poster(QJsonObject{{"action", "vue"}, {"lecon", "12"}});
  ASSERT_TRUE(attendreQue([&] { return aide().requetesRecues().size() == 1; }));
  laisserPasserTempsReel(50);  // a second try, were one made, would reach the stand-in meanwhile
  EXPECT_EQ(aide().requetesRecues().size(), 1);
}

TEST_F(TestGuide, DeuxAdressesSeparees) {
  // A second server runs beside the guide's own, so a request sent to the wrong address would show
  // up in its list.
  ServeurEssaiLocal compte;  // the account server
  ASSERT_NE(compte.adresse(), aide().adresse());
  const IssueChargement issue = attendre(telechargerContenuGuide());
  ASSERT_TRUE(issue.contenu);
  EXPECT_EQ(nbContenusDemandes(), 1);
  EXPECT_TRUE(compte.serveur().requetesRecues(QStringLiteral("/guidePublic")).isEmpty());
  EXPECT_EQ(AideServeur::url(QStringLiteral("/guidePublic")).toString(),
            aide().adresse() + QStringLiteral("/guidePublic"));

  // The public page of a lesson is on the maker's site, by default the account server's host.
  EXPECT_EQ(lienPublicLecon(QStringLiteral("a b&c")),
            compte.adresse() + QStringLiteral("/guide/?app=meruva&lecon=a b&c"));
  // The setting ends with a slash and the link must still contain a single one before "guide".
  PreferencesStore::instance().setString(QStringLiteral("lien_site"),
                                         QStringLiteral("https://site.exemple/"));
  EXPECT_EQ(lienPublicLecon(QStringLiteral("12")),
            QStringLiteral("https://site.exemple/guide/?app=meruva&lecon=12"));
}

// One opening of the guide per case: what the stored copy and the server's answer leave on screen
// and in the store.
TEST_F(TestGuide, Chargement) {
  // What the store holds before the view opens. Illisible is JSON cut off in the middle, which
  // must behave like no copy at all.
  enum class Copie { Aucune, Valide, Illisible };
  const QByteArray copieValide = enJson(contenuUneLecon(QStringLiteral("Gardée")));
  // A readable answer replaces the copy, even when that answer is an empty guide. On 404, 500 or
  // an unreadable body, a valid copy is shown and left untouched. Without a valid copy, 404 counts
  // as an empty guide (vide is true), while the other failures show the unavailable state with
  // vide false.
  const struct {
    const char* mode;
    Copie copie;
    int lecons;
    bool vide;
    const char* etat;  // the empty state's title, or "" when the list shows
    bool remplacee;    // the stored copy is now the server's body
  } cas[] = {
      {"lecons", Copie::Aucune, 5, false, "", true},
      {"lecons", Copie::Valide, 5, false, "", true},
      {"lecons", Copie::Illisible, 5, false, "", true},
      {"vide", Copie::Valide, 0, true, "Les tutoriels arrivent bientôt", true},
      {"404", Copie::Aucune, 0, true, "Les tutoriels arrivent bientôt", false},
      {"404", Copie::Valide, 1, false, "", false},
      {"404", Copie::Illisible, 0, true, "Les tutoriels arrivent bientôt", false},
      {"500", Copie::Aucune, 0, false, "Guide indisponible pour le moment", false},
      {"500", Copie::Valide, 1, false, "", false},
      {"illisible", Copie::Valide, 1, false, "", false},
      {"illisible", Copie::Illisible, 0, false, "Guide indisponible pour le moment", false},
  };
  auto& prefs = PreferencesStore::instance();
  const QString cle = QStringLiteral("guide_meruva_contenu");
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.mode) + " / copie " + std::to_string(int(c.copie)));
    // The rows share one store, so the key is cleared first; otherwise a row expecting no copy
    // would inherit the body saved by the row before.
    prefs.remove(cle);
    if (c.copie == Copie::Valide) prefs.setString(cle, QString::fromUtf8(copieValide));
    if (c.copie == Copie::Illisible) prefs.setString(cle, QStringLiteral("{\"lecons\": ["));
    // Has to be read before the view exists, since opening the view starts the load that may
    // rewrite the key.
    const QString avant = prefs.texte(cle);
    modeGuideEssai(aide(), QStringLiteral("contenu"), QString::fromLatin1(c.mode));
    GuideMeruvaVue vue;
    // No event has been processed since construction, so the single lesson can have come from the
    // stored copy alone.
    if (c.copie == Copie::Valide) {
      EXPECT_EQ(vue.lecons().size(), 1);  // before the server answers
    }
    ASSERT_TRUE(attendreQue([&] { return vue.charge(); }));
    EXPECT_EQ(vue.lecons().size(), c.lecons);
    EXPECT_EQ(vue.vide(), c.vide);
    auto* titre = vue.findChild<QLabel*>(QStringLiteral("titreEtatGuide"));
    // The label may exist but be hidden, so a title that is not visible counts as the empty text
    // used in the table.
    EXPECT_EQ(titre && titre->isVisibleTo(&vue) ? titre->text() : QString(), QString::fromUtf8(c.etat));
    if (c.remplacee) {
      EXPECT_NE(prefs.texte(cle), avant);
      EXPECT_TRUE(lireContenuGuide(prefs.texte(cle).toUtf8()));
    } else {
      EXPECT_EQ(prefs.texte(cle), avant);
    }
  }
}

TEST_F(TestGuide, CopieGardeeSansReseauNiReponse) {
  auto& prefs = PreferencesStore::instance();
  const QString cle = QStringLiteral("guide_meruva_contenu");
  // An empty guide received once stays empty at the next opening without network.
  modeGuideEssai(aide(), QStringLiteral("contenu"), QStringLiteral("vide"));
  {
    // The inner scope destroys the view, so the next one starts again from the store, as a new
    // opening would.
    GuideMeruvaVue vue;
    ASSERT_TRUE(attendreQue([&] { return vue.charge(); }));
    EXPECT_TRUE(vue.vide());
  }
  const QString vide = prefs.texte(cle);
  _aide->arreter();
  {
    GuideMeruvaVue vue;
    ASSERT_TRUE(attendreQue([&] { return vue.charge(); }));
    EXPECT_TRUE(vue.vide());
    // A failed load must not rewrite or erase the copy.
    EXPECT_EQ(prefs.texte(cle), vide);
  }

  // A server that hangs: the stored lessons show at once and the time limit keeps them.
  prefs.setString(cle, QString::fromUtf8(enJson(contenuUneLecon(QStringLiteral("Gardée")))));
  // Port 0 lets the system choose a free port, so the address can differ from the earlier one and
  // MERUVA_AIDE has to be set again before a view is opened.
  _aide->demarrer(QStringLiteral("127.0.0.1"), 0);
  qputenv("MERUVA_AIDE", _aide->adresse().toUtf8());
  aide().oublierRequetes();
  modeGuideEssai(aide(), QStringLiteral("contenu"), QStringLiteral("attente"));
  GuideMeruvaVue vue;
  EXPECT_EQ(vue.lecons().size(), 1);
  // Showing the copy is not the same as being loaded: charge() stays false until the server
  // answers or the request gives up.
  EXPECT_FALSE(vue.charge());
  ASSERT_TRUE(attendreQue([&] { return nbContenusDemandes() == 1; }));
  // 14 s must not end the load. The next 1 s brings the total to the 15 s limit, and that call has
  // to report an expired request.
  EXPECT_FALSE(expirerRequetes(14000) && vue.charge());
  ASSERT_TRUE(expirerRequetes(1000));
  ASSERT_TRUE(attendreQue([&] { return vue.charge(); }));
  EXPECT_EQ(vue.lecons().size(), 1);
  EXPECT_EQ(vue.lecons().first().titre(), QStringLiteral("Gardée"));
  // The request that timed out is not sent a second time.
  EXPECT_EQ(nbContenusDemandes(), 1);
}

TEST_F(TestGuide, GrandeValeurAPart) {
  auto& prefs = PreferencesStore::instance();
  const QString cle = QStringLiteral("guide_meruva_contenu");
  // 200000 letters of two UTF-8 bytes each make about 400 kB, enough to be kept outside the main
  // file. The uneven spacing would be lost if the store parsed and rewrote the JSON, so the
  // equality checks below also cover that.
  const QString grand =
      QStringLiteral("{\"lecons\": [] , \"x\": \"%1\"}").arg(QString(200000, QChar(0x00E9)));
  prefs.setString(cle, grand);
  const QFileInfo fichier(prefs.chemin());
  const QStringList aPart = QDir(prefs.dossierAPart()).entryList(QDir::Files);
  ASSERT_EQ(aPart.size(), 1);
  const QString cheminAPart = QDir(prefs.dossierAPart()).filePath(aPart.first());
  EXPECT_LT(QFileInfo(prefs.chemin()).size(), 1000);

  // Another write rewrites the small file only.
  {
    QFile f(cheminAPart);
    // ReadWrite is needed because it does not truncate; WriteOnly alone would empty the file whose
    // date is being changed.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // An old date serves as a marker: a rewrite of the separate file would bring its modification
    // time back to today.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2020, 1, 1), QTime(0, 0)), QFileDevice::FileModificationTime));
  }
  prefs.setBool(QStringLiteral("isDarkMode"), true);
  prefs.setString(cle, grand);  // the same value again writes nothing
  EXPECT_EQ(QFileInfo(cheminAPart).lastModified().date(), QDate(2020, 1, 1));
  EXPECT_EQ(prefs.texte(cle), grand);
  EXPECT_TRUE(prefs.containsKey(cle));

  // Opening the same path again makes the store read from disk, so the next two checks cover what
  // was saved and not just what was in memory.
  prefs.ouvrir(fichier.absoluteFilePath());
  EXPECT_EQ(prefs.getString(cle), grand);
  EXPECT_EQ(prefs.getBool(QStringLiteral("isDarkMode")), true);

  // Back to a small value, or removed: no file is left behind.
  prefs.setString(cle, QStringLiteral("{}"));
  // The small value goes back into the main file, and the separate file must go with it or it
  // would stay as an orphan.
  EXPECT_FALSE(QFileInfo::exists(cheminAPart));
  prefs.ouvrir(fichier.absoluteFilePath());
  EXPECT_EQ(prefs.texte(cle), QStringLiteral("{}"));
  prefs.setString(cle, grand);
  prefs.remove(cle);
  EXPECT_FALSE(QFileInfo::exists(cheminAPart));
  EXPECT_FALSE(prefs.containsKey(cle));

  // A draft store keeps everything in memory.
  auto brouillon = PreferencesStore::brouillon();
  brouillon->setString(cle, grand);
  EXPECT_EQ(brouillon->texte(cle), grand);
}

TEST(GuideVoix, EnteteWavEtMicroAbsent) {
  // The argument is the length of the sound data in bytes. At 16000 samples of 2 bytes per second,
  // 32000 is one second.
  const QByteArray h = enteteWav(32000);
  ASSERT_EQ(h.size(), 44);
  EXPECT_TRUE(h.startsWith("RIFF"));
  EXPECT_EQ(h.mid(8, 8), QByteArray("WAVEfmt "));
  // WAV numbers are little-endian. These helpers take a byte offset and read correctly whatever
  // the byte order of the machine.
  const auto mot32 = [&](int i) { return qFromLittleEndian<quint32>(h.constData() + i); };
  const auto mot16 = [&](int i) { return qFromLittleEndian<quint16>(h.constData() + i); };
  // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
  EXPECT_EQ(mot32(4), 36u + 32000u);
  EXPECT_EQ(mot16(20), 1);  // PCM
  EXPECT_EQ(mot16(22), 1);  // mono
  EXPECT_EQ(mot32(24), 16000u);
  // 16000 samples × 1 channel × 2 bytes = 32000.
  EXPECT_EQ(mot32(28), 32000u);  // bytes per second
  EXPECT_EQ(mot16(34), 16);
  EXPECT_EQ(h.mid(36, 4), QByteArray("data"));
  EXPECT_EQ(mot32(40), 32000u);
  EXPECT_TRUE(cheminQuestionGuide().endsWith(QStringLiteral("/question_guide.wav")));

  // Without an input device the microphone counts as refused.
  if (!QMediaDevices::defaultAudioInput().isNull()) GTEST_SKIP() << "this machine has a microphone";
  // Clears any recorder factory set earlier, so the object created next is not a test recorder.
  setFabriqueEnregistreur({});
  auto micro = creerEnregistreurVoix();
  EXPECT_FALSE(attendre(micro->autorise()));
  EXPECT_THROW(micro->demarrer(cheminQuestionGuide()), ErreurMeruva);
  // Stopping when nothing was started reports failure by its return value, whereas starting
  // without a microphone throws.
  EXPECT_FALSE(micro->arreter());
}
