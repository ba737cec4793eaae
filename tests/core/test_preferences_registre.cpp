/*
 * Writes settings through the store's singleton, reopens it and checks what comes back, then
 * compares the sync registry with fixed counts and values. `ouvrir()` makes the store read its
 * file again, which separates what was saved from what was only in memory. A plain write is on
 * disk when the call returns, a batch saves once when the outermost one ends, and a background
 * write needs `attendreEcritures()` or `ouvrir()` before the file can be trusted to hold it. The
 * failure cases damage or block the file itself, so their steps depend on the order in which they
 * stand.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "core/erreur.h"
#include "core/preference.h"
#include "core/preferences_service.h"
#include "core/preferences_store.h"
#include "core/registre_sync.h"
#include "support/fixtures.h"

namespace {

// The empty subclass gives these cases their own suite name and keeps the set-up and tear-down of
// `TestDonnees`.
class PreferencesTest : public TestDonnees {};

// Reads the file without going through the store, so a check sees what was saved and not what
// memory holds. A file that cannot be opened gives an empty array, on which `contains` is false.
QByteArray surDisque(const PreferencesStore& p) {
  QFile f(p.chemin());
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(PreferencesTest, LesTypesSurviventAuRedemarrage) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("s"), QStringLiteral("été"));
  p.setBool(QStringLiteral("b"), true);
  p.setInt(QStringLiteral("i"), 64);
  // 1.0 has no fraction, so a plain number in the file could come back as an integer; the type
  // check below would show it.
  p.setDouble(QStringLiteral("d"), 1.0);
  p.setStringList(QStringLiteral("l"), {QStringLiteral("a"), QStringLiteral("b")});
  p.ouvrir();  // as a new process would
  EXPECT_EQ(p.valeur(QStringLiteral("s")), QVariant(QStringLiteral("été")));
  EXPECT_EQ(p.valeur(QStringLiteral("b")).typeId(), QMetaType::Bool);
  // The `int` comes back as a 64-bit `LongLong`, so code that looks at the variant's type must not
  // expect `QMetaType::Int`.
  EXPECT_EQ(p.valeur(QStringLiteral("i")).typeId(), QMetaType::LongLong);
  EXPECT_EQ(p.getInt(QStringLiteral("i")), 64);
  EXPECT_EQ(p.valeur(QStringLiteral("d")).typeId(), QMetaType::Double);
  EXPECT_EQ(p.getStringList(QStringLiteral("l")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  p.remove(QStringLiteral("s"));
  // Without reopening, the next check would only show that memory forgot the key, not that the
  // removal reached the file.
  p.ouvrir();
  EXPECT_FALSE(p.containsKey(QStringLiteral("s")));
}

// A setting the server sent blank takes the default, as a missing one does; a filled one stays.
TEST_F(PreferencesTest, TexteRenseigne) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("vide"), QString());
  p.setString(QStringLiteral("idm"), QStringLiteral("42"));
  EXPECT_EQ(preference::renseigne(QStringLiteral("vide"), QStringLiteral("no")), QStringLiteral("no"));
  EXPECT_EQ(preference::renseigne(QStringLiteral("absente"), QStringLiteral("no")), QStringLiteral("no"));
  EXPECT_EQ(preference::renseigne(QStringLiteral("idm"), QStringLiteral("no")), QStringLiteral("42"));
  // `texte` returns a blank value that is present, where `renseigne` goes to the default. Qt holds
  // a null and an empty string equal, so either passes here.
  EXPECT_EQ(preference::texte(QStringLiteral("vide"), QStringLiteral("no")), QString());
}

// A rate or an amount kept as the text typed in the profile reads as the number it says; what is no
// number gives nothing, never 0.
TEST_F(PreferencesTest, NombreEcritEnTexte) {
  auto& p = PreferencesStore::instance();
  // In "1 500,50" the space is dropped and the comma is the decimal mark, giving 1500.5. The
  // narrow no-break space of the third case is dropped too. A dot is a decimal mark as well, so
  // "2.750" is 2.75 and not 2750.
  const struct {
    const char* texte;
    std::optional<double> lu;
  } cas[] = {{"2850", 2850.0}, {"1 500,50", 1500.5},   {"2\u202f850", 2850.0}, {"2,5", 2.5},
             {"2.750", 2.75},  {"deux", std::nullopt}, {"", std::nullopt}};
  for (const auto& c : cas) {
    p.setString(QStringLiteral("taux_vente"), QString::fromUtf8(c.texte));
    EXPECT_EQ(p.getDouble(QStringLiteral("taux_vente")), c.lu) << c.texte;
  }
}

TEST_F(PreferencesTest, EcritureInterrompueEtFichierIllisible) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("idm"), QStringLiteral("7"));
  // A save that died half-way leaves its temporary file; the real file is intact.
  QFile tmp(p.chemin() + QStringLiteral(".tmp123"));
  ASSERT_TRUE(tmp.open(QIODevice::WriteOnly));
  // The text stops inside the value of `idm`, so a store that read this file instead of the real
  // one would lose the 7.
  tmp.write("{\"version\":1,\"valeurs\":{\"idm\":{\"t\":\"s\",\"v\":");
  tmp.close();
  p.ouvrir();
  EXPECT_EQ(p.getString(QStringLiteral("idm")), QStringLiteral("7"));
  // A file cut short (written by something else) is set aside; the store starts empty and works.
  QFile f(p.chemin());
  // `WriteOnly` alone truncates, so the good content is gone before the short text is written.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("{\"version\":1,\"val");
  f.close();
  CaptureJournal j;
  p.ouvrir();
  EXPECT_FALSE(p.containsKey(QStringLiteral("idm")));
  p.setString(QStringLiteral("idm"), QStringLiteral("8"));
  p.ouvrir();
  EXPECT_EQ(p.getString(QStringLiteral("idm")), QStringLiteral("8"));
  // A second unreadable file within the same second is set aside beside the first.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("pas du json");
  f.close();
  p.ouvrir();
  const QFileInfo fichier(p.chemin());
  // The wildcard covers whatever follows `.illisible`, so both copies are found however their
  // names differ.
  const QStringList misDeCote = fichier.dir().entryList({fichier.fileName() + QStringLiteral(".illisible*")});
  ASSERT_EQ(misDeCote.size(), 2) << misDeCote.join(' ').toStdString();
  // Comparing contents as a set leaves the listing's order out, and shows that the second copy did
  // not overwrite the first.
  QSet<QByteArray> contenus;
  for (const QString& nom : misDeCote) {
    QFile c(fichier.dir().filePath(nom));
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    contenus.insert(c.readAll());
  }
  EXPECT_EQ(contenus, (QSet<QByteArray>{"{\"version\":1,\"val", "pas du json"}));
  // A file left empty by a crash holds nothing to keep.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  p.ouvrir();
  // Still 2: the empty file was not set aside as a third copy.
  EXPECT_EQ(fichier.dir().entryList({fichier.fileName() + QStringLiteral(".illisible*")}).size(), 2);
}

TEST_F(PreferencesTest, EcrituresEnLotSauveesUneFois) {
  auto& p = PreferencesStore::instance();
  p.setString(QStringLiteral("seule"), QStringLiteral("x"));
  EXPECT_TRUE(surDisque(p).contains("seule")) << "a single write is saved at once";

  p.ecrireEnLot([&] {
    for (int i = 0; i < 5000; ++i) p.setString(QStringLiteral("cle_%1").arg(i), QString::number(i));
    // If the inner batch saved at its own end, `cle_0` would be on disk and `seule` gone from it,
    // and the two checks that follow would fail.
    p.ecrireEnLot([&] { p.remove(QStringLiteral("seule")); });  // nested: still one save
    EXPECT_FALSE(surDisque(p).contains("cle_0")) << "nothing saved before the end";
    EXPECT_TRUE(surDisque(p).contains("seule"));
    EXPECT_EQ(p.getString(QStringLiteral("cle_4999")), QStringLiteral("4999"));  // read back at once
  });
  p.ouvrir();
  // Exactly `cle_0` to `cle_4999`: the count also needs a store that held no other key when the
  // test began.
  EXPECT_EQ(p.getKeys().size(), 5000);
  EXPECT_FALSE(p.containsKey(QStringLiteral("seule")));

  // A batch that throws still saves what it wrote.
  EXPECT_THROW(p.ecrireEnLot([&] {
    // The value is in memory before the throw; the batch saves it on the way out and still lets
    // the exception reach the caller.
    p.setInt(QStringLiteral("avant_erreur"), 1);
    throw ErreurMeruva(QStringLiteral("interrompu"));
  }),
               ErreurMeruva);
  p.ouvrir();
  EXPECT_EQ(p.getInt(QStringLiteral("avant_erreur")), 1);
  p.setInt(QStringLiteral("apres"), 2);  // saving is not left switched off
  EXPECT_TRUE(surDisque(p).contains("apres"));
}

TEST_F(PreferencesTest, EcrituresEnFondDansLOrdreEtSansPerte) {
  auto& p = PreferencesStore::instance();
  p.ecrireEnFond([&] { p.setString(QStringLiteral("facture"), QStringLiteral("F-1")); });
  EXPECT_EQ(p.getString(QStringLiteral("facture")), QStringLiteral("F-1"));  // read back at once
  // Without this wait, the check of the file could run before the background save is done.
  p.attendreEcritures();
  EXPECT_TRUE(surDisque(p).contains("F-1"));

  // Many in a row, then one written at once: the file never goes back to an older picture.
  for (int i = 0; i < 200; ++i) p.ecrireEnFond([&] { p.setInt(QStringLiteral("n"), i); });
  // This direct write comes while background saves may still be waiting. Whichever reaches the
  // file last must carry both values, hence 199 and "oui" after reopening.
  p.setString(QStringLiteral("direct"), QStringLiteral("oui"));
  p.attendreEcritures();
  p.ouvrir();
  EXPECT_EQ(p.getInt(QStringLiteral("n")), 199);
  EXPECT_EQ(p.getString(QStringLiteral("direct")), QStringLiteral("oui"));
  // Reopening (as a new process reads the file) waits for what is under way.
  p.ecrireEnFond([&] { p.setString(QStringLiteral("dernier"), QStringLiteral("x")); });
  p.ouvrir();
  EXPECT_EQ(p.getString(QStringLiteral("dernier")), QStringLiteral("x"));

  // A failure on the store's thread is logged, and the next write tries again: a folder standing
  // where the file goes cannot be replaced, root or not.
  const QString chemin = p.chemin();
  // The file has to go first, since `mkdir` fails where a file of that name stands.
  ASSERT_TRUE(QFile::remove(chemin));
  ASSERT_TRUE(QDir().mkdir(chemin));
  {
    CaptureJournal j;
    // The caller gets no exception here: the failure shows in the log, and the value stays in
    // memory for a later save.
    p.ecrireEnFond([&] { p.setString(QStringLiteral("remise"), QStringLiteral("R-9")); });
    p.attendreEcritures();
    EXPECT_TRUE(j.contient(QStringLiteral("Préférences non enregistrées")))
        << j.lignes().join('\n').toStdString();
  }
  // The same obstacle met by a direct write is thrown to the caller.
  EXPECT_THROW(p.setString(QStringLiteral("autre"), QStringLiteral("1")), ErreurMeruva);
  // `rmdir` takes only an empty folder, so this also shows that the failed saves left nothing
  // inside it.
  ASSERT_TRUE(QDir().rmdir(chemin));
  p.setString(QStringLiteral("autre"), QStringLiteral("2"));
  p.ouvrir();
  // Saving `autre` brought `remise` to disk too: a value whose own save failed goes out with the
  // next one that succeeds.
  EXPECT_EQ(p.getString(QStringLiteral("remise")), QStringLiteral("R-9"));
  EXPECT_EQ(p.getString(QStringLiteral("autre")), QStringLiteral("2"));
}

TEST_F(PreferencesTest, ServiceDePreferences) {
  auto& s = PreferencesService::instance();
  EXPECT_FALSE(s.isOnboardingDone());
  s.setString(QStringLiteral("onboarding"), QStringLiteral("OUI"));
  // Having some value under the key is not enough: "OUI" does not count as done, while what
  // `setOnboardingDone` writes does.
  EXPECT_FALSE(s.isOnboardingDone());
  s.setOnboardingDone();
  EXPECT_TRUE(s.isOnboardingDone());
  EXPECT_FALSE(s.lireEmailUtilisateur().has_value());
  s.setString(QStringLiteral("email"), QStringLiteral("a@b.cd"));
  // An empty optional never equals a string, so this checks presence and value together.
  EXPECT_EQ(s.lireEmailUtilisateur(), QStringLiteral("a@b.cd"));
}

TEST(SyncRegistryTest, EntreesEtSecteurs) {
  // The counts are fixed on purpose: adding or removing an entry means updating 117 here, and the
  // totals below that it changes.
  ASSERT_EQ(registreSync::specs().size(), 117);
  const auto tous = registreSync::pourSecteur(QString());
  // An `ASSERT`, because `at(3)` and `at(4)` need those entries to exist.
  ASSERT_EQ(tous.size(), 41);
  EXPECT_EQ(tous.at(0).table, QStringLiteral("categories"));
  EXPECT_EQ(tous.at(3).table, QStringLiteral("ventes"));
  struct Cas {
    QString secteur;
    int attendu;
  };
  // Case and a leading space must not matter: "ECOLE" and "ecole" both give 51, "PARKING" and "
  // parking" both give 46.
  for (const Cas& c : QList<Cas>{{QStringLiteral("ECOLE"), 51},
                                 {QStringLiteral("ecole"), 51},
                                 {QStringLiteral("UNIVERSITE"), 51},
                                 {QStringLiteral("HOPITAL"), 50},
                                 {QStringLiteral("TRANSPORT ET LOGISTIQUE"), 50},
                                 {QStringLiteral("LOCATION BUS AUX ENTREPRISES"), 50},
                                 {QStringLiteral("CHANGE ET MOBILE MONEY"), 49},
                                 {QStringLiteral("SALLE DE SPORT"), 47},
                                 {QStringLiteral("PARKING"), 46},
                                 {QStringLiteral(" parking"), 46},
                                 {QStringLiteral("COLLECTE DES TAXES / PAIEMENTS"), 45},
                                 {QStringLiteral("EPARGNE A LA CARTE"), 44},
                                 {QStringLiteral("RESTAURANT"), 43},
                                 {QStringLiteral("SALON DE COIFFURE MIXTE"), 46},
                                 {QStringLiteral("EPARGNE ET CREDIT"), 47},
                                 {QStringLiteral("ONG"), 47},
                                 {QStringLiteral("DorvelBank"), 47},
                                 {QStringLiteral("DORVELBANK"), 47},
                                 {QStringLiteral("SERVICE ABONNEMENT"), 46}})
    EXPECT_EQ(registreSync::pourSecteur(c.secteur).size(), c.attendu) << c.secteur.toStdString();
  // The column depends on the table, so a caller has to ask instead of assuming `etat`; a table
  // outside the registry gives no value.
  EXPECT_EQ(registreSync::etatColDe(QStringLiteral("parking_tickets")), QStringLiteral("etat_sync"));
  EXPECT_EQ(registreSync::etatColDe(QStringLiteral("parking_places")), QStringLiteral("etat"));
  EXPECT_EQ(registreSync::etatColDe(QStringLiteral("journaliers")), QStringLiteral("etat"));
  EXPECT_FALSE(registreSync::etatColDe(QStringLiteral("login")).has_value());
  EXPECT_FALSE(registreSync::contient(QStringLiteral("login")));
  QHash<QString, QString> actions;
  QSet<QString> labels;
  for (const auto& s : registreSync::specs()) {
    actions.insert(s.table, s.action);
    labels.insert(s.label);
  }
  EXPECT_EQ(labels.size(), registreSync::specs().size());  // no two entries share a label
  // The action cannot be built from the table's name: `tbl` gives `sync_tables` and
  // `paiementloyer` gives `sync_loyer`.
  EXPECT_EQ(actions.value(QStringLiteral("entre_sorties")), QStringLiteral("sync_entrees"));
  EXPECT_EQ(actions.value(QStringLiteral("paiementloyer")), QStringLiteral("sync_loyer"));
  EXPECT_EQ(actions.value(QStringLiteral("tbl")), QStringLiteral("sync_tables"));
  EXPECT_EQ(actions.value(QStringLiteral("proforma")), QStringLiteral("sync_proformas"));
  // As a filter, this drops a row with status '3' and a null or blank `tableid`, but keeps a
  // status '3' row whose `tableid` is filled.
  EXPECT_EQ(tous.at(3).extraWhere, QStringLiteral("(status <> '3' OR COALESCE(tableid, '') <> '')"));
  // In SQL a null `operation` compares as null, so such a row does not pass this filter either.
  EXPECT_EQ(tous.at(4).extraWhere, QStringLiteral("operation <> 'Report initial'"));
}

}  // namespace
