/*
 * Pins down the guide's search from the bottom up: text normalisation, the words kept from a
 * question, the edit distance, the match of one word against a list, the score of one lesson, and
 * the ranked list. Each level feeds the next, so a change low down, such as a different
 * normalisation, moves the scores checked higher up. The lessons are built in memory; no server or
 * store is involved. Expected scores are exact figures, so changing a weight means working them
 * out again here.
 */
#include <gtest/gtest.h>

#include "guide/guide_recherche.h"

namespace {

// The reference lesson for scoring. "ticket" appears in the title, the keywords and chapter 1, so
// it collects points from several fields at once.
LeconCherchee leconTicket() {
  LeconCherchee l;
  l.id = QStringLiteral("12");
  l.titre = QStringLiteral("Imprimer un ticket de caisse");
  l.questions = {QStringLiteral("Comment réimprimer un reçu ?")};
  l.motsCles = {QStringLiteral("impression"), QStringLiteral("ticket")};
  l.chapitres = {{0, QStringLiteral("Choisir l'imprimante")}, {42, QStringLiteral("Imprimer le ticket")}};
  return l;
}

// The other fields stay empty, so a score comes from the title and from whatever the test adds.
LeconCherchee leconSimple(const QString& id, const QString& titre) {
  LeconCherchee l;
  l.id = id;
  l.titre = titre;
  return l;
}

}  // namespace

TEST(GuideRecherche, ExempleDuTicket) {
  const ResultatGuide r = scoreLecon(QStringLiteral("Comment imprimer un ticket ?"), leconTicket());
  EXPECT_EQ(r.id, QStringLiteral("12"));
  EXPECT_EQ(r.chapitre, 1);
  // The figure fits 5.5 for "imprimer" in the title, 5.8 for "ticket" in title and keywords, and 2
  // for each of the two words found in chapter 1: 5.5 + 5.8 + 4 = 15.3.
  EXPECT_NEAR(r.score, 15.3, 1e-9);
  // "Comment" and "un" carry no meaning for the search and are dropped, so they do not lower the
  // share of words found.
  EXPECT_EQ(motsDeLaQuestion(QStringLiteral("Comment imprimer un ticket ?")),
            (QStringList{QStringLiteral("imprimer"), QStringLiteral("ticket")}));
}

TEST(GuideRecherche, Normalisation) {
  // Accents go, ligatures become two letters, and anything else that is not a Latin letter or a
  // digit becomes a space. Runs of spaces then shrink to one and the ends are trimmed, so a text
  // without usable characters ends up empty.
  const struct {
    const char* entree;
    const char* attendu;
  } cas[] = {
      {"Réimprimer l'étiquette-prix !", "reimprimer l etiquette prix"},
      {"ÉTIQUETTE", "etiquette"},
      {"cœur", "coeur"},
      {"Ex æquo", "ex aequo"},
      {"  deux\t\nmots  ", "deux mots"},
      {"prix 😀 ok", "prix ok"},
      {"Ünïcode ÿ ñ", "unicode y n"},
      {"café-crème", "cafe creme"},
      {"Ж日本", ""},
  };
  for (const auto& c : cas)
    EXPECT_EQ(normaliserGuide(QString::fromUtf8(c.entree)), QString::fromUtf8(c.attendu)) << c.entree;
  // The apostrophe becomes a space, and the lone "l" left by it is then dropped like a small word.
  EXPECT_EQ(motsDeLaQuestion(QStringLiteral("l'imprimante")), QStringList{QStringLiteral("imprimante")});
  // Repeated words are kept, so a word typed twice weighs twice.
  EXPECT_EQ(motsDeLaQuestion(QStringLiteral("le le logo logo")),
            (QStringList{QStringLiteral("logo"), QStringLiteral("logo")}));
}

TEST(GuideRecherche, DistanceEtCorrespondance) {
  EXPECT_EQ(_distance(QStringLiteral("imprimez"), QStringLiteral("imprimer")), 1);
  EXPECT_EQ(_distance(QStringLiteral("logo"), QStringLiteral("logo")), 0);
  EXPECT_EQ(_distance(QStringLiteral("abc"), QStringLiteral("abcde")), 2);
  // These words are three edits apart, yet 2 is expected: the distance stops at 2, so that result
  // means two or more.
  EXPECT_EQ(_distance(QStringLiteral("chat"), QStringLiteral("chien")), 2);
  EXPECT_EQ(_distance(QString(), QStringLiteral("a")), 1);
  EXPECT_EQ(_distance(QStringLiteral("reimprimer"), QStringLiteral("imprimer")), 2);
  EXPECT_EQ(_distance(QStringLiteral("abcd"), QStringLiteral("bcda")), 2);

  // An item equal to the word or beginning with it gives 1.0, an item one edit away gives 0.7 if
  // both have at least 4 letters, and the best item wins. The order matters: "logo" begins "logos"
  // and gets 1.0, while "logos" against "logo" is merely near. A single letter has to be equal, as
  // "x" does not match "xylophone".
  const struct {
    const char* mot;
    QStringList mots;
    double attendu;
  } cas[] = {
      {"imprimez", {"imprimer"}, 0.7},
      {"logo", {"logos"}, 1.0},
      {"logos", {"logo"}, 0.7},
      {"imprim", {"imprimer"}, 1.0},
      {"imprimer", {"imprim"}, 0.0},
      {"x", {"xylophone"}, 0.0},
      {"x", {"x"}, 1.0},
      {"abc", {"abd"}, 0.0},            // too short for the near match
      {"prix", {"pris", "prix"}, 1.0},  // a later exact item still wins
      {"prix", {"pris", "autre"}, 0.7},
      {"abcd", {"bcda"}, 0.0},  // a rotation is two edits away
      {"clients", {"client"}, 0.7},
      {"tiket", {"ticket"}, 0.7},   // one letter missing inside
      {"ticekt", {"ticket"}, 0.0},  // a swap costs two
      {"ticket", {"tickets", "ticket"}, 1.0},
  };
  for (const auto& c : cas)
    EXPECT_DOUBLE_EQ(_correspond(QString::fromUtf8(c.mot), c.mots), c.attendu) << c.mot;
}

// The word match's quick near-word check agrees with the edit distance on every pair.
TEST(GuideRecherche, CorrespondanceSuitLaDistance) {
  // Close variants of a few words: letters added, missing, swapped or replaced at the start,
  // middle and end. Words have at least 3 letters, so the special case of a one-letter prefix does
  // not arise in the formula below.
  const QStringList mots{"ticket",   "tickets", "tiket",      "ticekt",  "picket",  "ticke",
                         "tickett",  "caisse",  "caisses",    "caise",   "logo",    "logos",
                         "lgo",      "loog",    "abcd",       "bcda",    "abdc",    "imprimer",
                         "imprimez", "imprime", "reimprimer", "xticket", "ticketx", "tcket"};
  for (const QString& a : mots)
    for (const QString& b : mots) {
      // Both lengths count: "lgo" has 3 letters and is never near "logo", even though one edit
      // separates them.
      const bool proche = a.size() >= 4 && b.size() >= 4 && _distance(a, b) <= 1;
      // Equality and prefix are tested first, so "ticket" against "tickets" gives 1.0 although it
      // is also one edit away.
      const double attendu = (a == b || b.startsWith(a)) ? 1.0 : (proche ? 0.7 : 0.0);
      EXPECT_DOUBLE_EQ(_correspond(a, {b}), attendu) << a.toStdString() << " / " << b.toStdString();
    }
}

TEST(GuideRecherche, ScoresEtSeuil) {
  LeconCherchee description = leconSimple(QStringLiteral("d"), QStringLiteral("Titre"));
  description.description = QStringLiteral("sauvegarde des données");
  LeconCherchee descEtEtapes = description;
  descEtEtapes.id = QStringLiteral("de");
  descEtEtapes.etapes = {QStringLiteral("Lancer la sauvegarde")};
  LeconCherchee questions = leconSimple(QStringLiteral("q"), QStringLiteral("Titre"));
  questions.questions = {QStringLiteral("Comment faire une sauvegarde ?")};
  const LeconCherchee titre = leconSimple(QStringLiteral("t"), QStringLiteral("Imprimer un ticket"));
  LeconCherchee titreEtChapitre = titre;
  titreEtChapitre.id = QStringLiteral("tc");
  titreEtChapitre.chapitres = {
      {0, QStringLiteral("Début")}, {10, QStringLiteral("Le logo")}, {20, QStringLiteral("Le logo")}};
  const LeconCherchee proche = leconSimple(QStringLiteral("p"), QStringLiteral("imprimer"));

  // The scores fit a simple sum: for each word, the best field plus a tenth of all matching
  // fields, then the total times the squared share of words found. A description gives 1 + 0.1,
  // and steps as well give 1 + 0.2. A title gives 5.5, and with one word of two found, 5.5 × 0.25
  // = 1.375. A chapter adds 2 per word found in it.
  const struct {
    const char* question;
    LeconCherchee lecon;
    double score;
    int chapitre;
  } cas[] = {
      {"sauvegarde", description, 1.1, -1},
      {"sauvegarde", descEtEtapes, 1.2, -1},
      {"sauvegarde", questions, 4.4, -1},
      {"imprimer zebre", titre, 1.375, -1},
      {"imprimer logo", titreEtChapitre, 1.375 + 2, 1},  // the first of equal chapters
      {"imprimez", proche, 3.5 + 0.35, -1},
      {"comment faire ?", titre, 0, -1},
      {"?", titre, 0, -1},
  };
  for (const auto& c : cas) {
    const ResultatGuide r = scoreLecon(QString::fromUtf8(c.question), c.lecon);
    EXPECT_NEAR(r.score, c.score, 1e-9) << c.question << " / " << c.lecon.id.toStdString();
    EXPECT_EQ(r.chapitre, c.chapitre) << c.question;
  }
}

TEST(GuideRecherche, SeuilEtOrdre) {
  // With one match in its description this lesson scores 1.1, which is under the threshold. It
  // stands first in the list, so a missing cut would show in the size.
  LeconCherchee description = leconSimple(QStringLiteral("d"), QStringLiteral("Autre"));
  description.description = QStringLiteral("ticket");
  const QList<LeconCherchee> lecons{description, leconSimple(QStringLiteral("a"), QStringLiteral("Ticket")),
                                    leconTicket(),
                                    leconSimple(QStringLiteral("b"), QStringLiteral("Ticket"))};
  const QList<ResultatGuide> r = chercherDansLeGuide(QStringLiteral("ticket"), lecons);
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r.at(0).id, QStringLiteral("12"));  // title, keywords and a chapter
  // Equal scores keep the content order.
  EXPECT_EQ(r.at(1).id, QStringLiteral("a"));
  EXPECT_EQ(r.at(2).id, QStringLiteral("b"));
  // A question made of small words alone leaves nothing to search for and returns no lesson,
  // instead of all of them.
  EXPECT_TRUE(chercherDansLeGuide(QStringLiteral("comment faire ?"), lecons).isEmpty());
}
