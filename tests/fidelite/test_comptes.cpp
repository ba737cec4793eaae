/*
 * Exercises the account rules of FideliteService on the fixture's database: opening, secret codes,
 * search, sponsorship and correction. Accounts are opened through the service, and where a case
 * needs a state the service would not produce, the tables are written directly. Checks look at the
 * returned result and often at the stored rows as well, because one can be right while the other
 * is not. Refusals are compared by their full text, so rewording a message in the service breaks
 * these tests.
 */
#include <QRegularExpression>

#include "core/proprietaires.h"
#include "fidelite_fixture.h"

namespace {

using FS = FideliteService;

class FidComptes : public FidTest {};

// Runs without the fixture, since fingerprint, salt and card number are computed with no account
// or preference set up. The fingerprint is asked for " 1234 " and must equal the one computed for
// "1234", so outer spaces are dropped before hashing.
TEST(FidEmpreinte, VecteurCalculeAilleursEtFormes) {
  // Computed with another SHA-256 implementation: 12,000 hashings of "ABCDEFGHJKLMNPQR|1234".
  EXPECT_EQ(FS::empreinte(QStringLiteral(" 1234 "), QStringLiteral("ABCDEFGHJKLMNPQR")),
            QStringLiteral("sxaHwkWLpm0XrkpTls-75ZDznZhRr-oxik2coU_QBKI="));
  const QString sel = FS::_sel();
  EXPECT_EQ(sel.size(), 16);
  for (QChar c : sel) EXPECT_TRUE(FS::kAlphabet.contains(c));
  // The pattern leaves out I, O, 0 and 1, which keeps 32 characters: 24 letters and 8 digits. The
  // numbers are random, so several are drawn. The search tests below rely on those missing
  // characters.
  const QRegularExpression forme(QStringLiteral("^F[A-HJ-NP-Z2-9]{6}-[A-HJ-NP-Z2-9]{4}$"));
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(forme.match(FS::genererNumero()).hasMatch());
}

TEST_F(FidComptes, OuvertureEtCode) {
  // Name and telephone are typed with outer spaces on purpose: the account must hold them trimmed,
  // as the label checked below shows.
  const CompteFidelite a = ouvrir(QStringLiteral("  Ana Mbuyi "), QStringLiteral(" 0810000001 "));
  const CompteFidelite b = ouvrir(QStringLiteral("Bo"), QStringLiteral("0810000002"));
  EXPECT_EQ(a.client, QStringLiteral("Ana Mbuyi"));
  EXPECT_EQ(a.libelle(), QStringLiteral("Ana Mbuyi - 0810000001"));
  EXPECT_TRUE(a.iu.startsWith(QStringLiteral("ZEVU7")));
  EXPECT_TRUE(a.aUnCode);
  const Rows r = base().rawQuery(QStringLiteral("SELECT * FROM fidelite_comptes ORDER BY id"));
  ASSERT_EQ(r.size(), 2);
  // Same code, different salts: different fingerprints.
  const QString h1 = r[0].value(QStringLiteral("code_hash")).toString();
  // A SHA-256 digest is 32 bytes, and Base64 turns 32 bytes into 44 characters, the last one a
  // single "=" of padding.
  EXPECT_EQ(h1.size(), 44);
  EXPECT_TRUE(h1.endsWith(QLatin1Char('=')));
  EXPECT_NE(h1, r[1].value(QStringLiteral("code_hash")).toString());
  EXPECT_EQ(r[0].value(QStringLiteral("etat")), QStringLiteral("no"));
  EXPECT_EQ(r[0].value(QStringLiteral("user")), QStringLiteral("Awa"));
  EXPECT_EQ(r[0].value(QStringLiteral("id_suc")), QStringLiteral("S1"));

  // The code is trimmed when it is checked too, so a stray space before it doesn't lock the client
  // out.
  EXPECT_TRUE(attendre(FS::verifierCode(a, QStringLiteral(" 1234"))));
  EXPECT_FALSE(attendre(FS::verifierCode(a, QStringLiteral("1235"))));

  // Without a code no code passes, until one is set.
  CompteFidelite c = ouvrir(QStringLiteral("Cy"), QStringLiteral("0810000003"), std::nullopt, true);
  EXPECT_FALSE(c.aUnCode);
  // An empty entry must not count as a match for an account whose code is also empty.
  EXPECT_FALSE(attendre(FS::verifierCode(c, QString())));
  EXPECT_FALSE(attendre(FS::verifierCode(c, QStringLiteral("1234"))));
  EXPECT_EQ(attendre(FS::reinitialiserCode(QStringLiteral("123"), c, QStringLiteral("123"))).message,
            QStringLiteral("Le code secret doit faire au moins 4 chiffres."));
  EXPECT_EQ(attendre(FS::reinitialiserCode(QStringLiteral("5678"), c, QStringLiteral("5679"))).message,
            QStringLiteral("Les deux saisies du code secret ne sont pas identiques."));
  // Only the first entry has spaces around it. The two still count as identical, so they are
  // compared after trimming.
  const ResultatFidelite rc =
      attendre(FS::reinitialiserCode(QStringLiteral(" 5678 "), c, QStringLiteral("5678")));
  ASSERT_TRUE(rc.ok());
  EXPECT_TRUE(rc.compte->aUnCode);
  EXPECT_TRUE(attendre(FS::verifierCode(c, QStringLiteral("5678"))));
  // The reset leaves a trace in the row: the name from the preferences and a date that isn't
  // empty.
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM fidelite_comptes WHERE iu = ? AND user_reinit = 'Awa' AND "
                            "date_reinit <> ''"),
             {c.iu}),
      1);
  // A copy with an id that no row has: a reset that would touch nothing must come back as a
  // refusal, not as a success.
  CompteFidelite fantome = c;
  fantome.iu = QStringLiteral("INCONNU");
  EXPECT_EQ(attendre(FS::reinitialiserCode(QStringLiteral("5678"), fantome, QStringLiteral("5678"))).message,
            QStringLiteral("Compte introuvable sur cet appareil."));
}

TEST_F(FidComptes, RefusDOuvertureAvantToutEcrit) {
  ouvrir(QStringLiteral("Ana"), QStringLiteral("0810000001"));
  struct Cas {
    const char *code, *confirmation, *nom, *tel;
    const char* message;
  };
  // Each case has one fault, so the message shows which check fired. " 123 " is five characters as
  // typed but three once trimmed, so the length is taken after trimming. " 0810000001" is Ana's
  // number once its space is gone, so the duplicate check also works on the trimmed value.
  const Cas cas[] = {
      {"1234", "1234", "  ", "0819", "Le nom du client est obligatoire."},
      {" 123 ", "123", "Bo", "0819", "Le code secret doit faire au moins 4 chiffres."},
      {"1234", "1243", "Bo", "0819", "Les deux saisies du code secret ne sont pas identiques."},
      {"1234", "1234", "Bo", " ",
       "Le numéro de téléphone du client est obligatoire : c'est lui qui retrouve son compte et qui le "
       "distingue "
       "d'un homonyme."},
      {"1234", "1234", "Bo", " 0810000001", "Ce numéro de téléphone a déjà un compte de fidélité."},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.message);
    const ResultatFidelite r =
        attendre(FS::creerCompte(QString::fromUtf8(c.code), QString::fromUtf8(c.confirmation),
                                 QString::fromUtf8(c.nom), std::nullopt, QString::fromUtf8(c.tel)));
    EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    EXPECT_FALSE(r.compte.has_value());
  }
  // Cleared only after the loop, because the cases above need a known firm to reach their own
  // refusals.
  pref(QStringLiteral("idm"), QString());
  EXPECT_EQ(attendre(FS::creerCompte(QStringLiteral("1234"), QStringLiteral("1234"), QStringLiteral("Bo"),
                                     std::nullopt, QStringLiteral("0819")))
                .message,
            QStringLiteral("Entreprise inconnue sur cet appareil."));
  // Ana's account is still the only one: none of the six refused openings left a row behind.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM fidelite_comptes")), 1);
}

// The trigram index that narrows the search follows renames and deletions; a piece under three
// characters or holding a wildcard is found by the plain condition alone.
TEST_F(FidComptes, RechercheParTrigrammesSuitLesModifications) {
  ouvrir(QStringLiteral("Ana"), QStringLiteral("0810000001"));
  ouvrir(QStringLiteral("bob"), QStringLiteral("0820000002"));
  ouvrir(QStringLiteral("Bob "), QStringLiteral("0830000003"));
  ouvrir(QStringLiteral("Cyril"), QStringLiteral("0840000004"));
  auto noms = [](const QString& texte) {
    QStringList n;
    for (const auto& c : attendre(FS::chercher(texte))) n << c.client;
    return n.join(QLatin1Char(','));
  };
  // The rename and the deletion go to the table directly, not through the service, so the index
  // must follow changes of the table itself.
  base().rawUpdate(
      QStringLiteral("UPDATE fidelite_comptes SET client = 'Cyrille Mbala' WHERE client = 'Cyril'"));
  base().rawUpdate(QStringLiteral("DELETE FROM fidelite_comptes WHERE client = 'Ana'"));
  // Card numbers are drawn at random: one holding "b?b" would answer "b_b" too.
  base().rawUpdate(QStringLiteral("UPDATE fidelite_comptes SET numero = '7000' || id"));
  // "MBAL" is found inside the new name whatever its case, and "Cyril" still matches because
  // "Cyrille" begins with it. "Ana" must find nothing once her row is deleted. "bo" is too short
  // to form a trigram, and the "_" in "b_b" stands for one character of any kind, so both "bob"
  // and "Bob" answer. "0820000" matches by telephone.
  const struct {
    const char* texte;
    const char* noms;
  } cas[] = {{"MBAL", "Cyrille Mbala"}, {"Cyril", "Cyrille Mbala"}, {"Ana", ""},
             {"bo", "bob,Bob"},         {"b_b", "bob,Bob"},         {"0820000", "bob"}};
  for (const auto& c : cas) EXPECT_EQ(noms(QString::fromUtf8(c.texte)), QString::fromUtf8(c.noms)) << c.texte;
  // One index row per account, three on each side here; a row left over from the deleted account
  // would make the counts differ.
  EXPECT_EQ(entier(QStringLiteral("SELECT COUNT(*) FROM fidelite_recherche")),
            entier(QStringLiteral("SELECT COUNT(*) FROM fidelite_comptes")));
}

TEST_F(FidComptes, RechercheEtAcheteur) {
  const CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0810000001"));
  ouvrir(QStringLiteral("bob"), QStringLiteral("0820000002"));
  ouvrir(QStringLiteral("Bob "), QStringLiteral("0830000003"));
  ouvrir(QStringLiteral("Cyril"), QStringLiteral("0840000004"));

  auto noms = [](const QList<CompteFidelite>& l) {
    QStringList n;
    for (const auto& c : l) n << c.client;
    return n.join(QLatin1Char(','));
  };
  // An empty search lists every account of the firm, sorted without regard to case: a plain byte
  // order would put "bob" after "Cyril".
  EXPECT_EQ(noms(attendre(FS::chercher(QString()))), QStringLiteral("Ana,bob,Bob,Cyril"));
  // "yri" holds an I, which generated numbers never do: only the name can match.
  EXPECT_EQ(noms(attendre(FS::chercher(QStringLiteral("yri")))), QStringLiteral("Cyril"));
  // Generated numbers hold no 0, so only a telephone can match, and only 0830000003 contains this
  // piece.
  EXPECT_EQ(noms(attendre(FS::chercher(QStringLiteral("0000003")))), QStringLiteral("Bob"));
  EXPECT_EQ(noms(attendre(FS::chercher(a.numero))), QStringLiteral("Ana"));
  // The second argument caps the number of results: two of the four accounts come back.
  EXPECT_EQ(attendre(FS::chercher(QString(), 2)).size(), 2);

  // The telephone wins over the name; two accounts with one name give none and say so.
  EXPECT_EQ(attendre(FS::compteDeLAcheteur(QStringLiteral("Autre"), QStringLiteral("0810000001")))->iu, a.iu);
  // Trimmed and compared without case, " BOB" fits both "bob" and "Bob". The answer names neither,
  // since choosing one could credit the wrong client.
  const DetailAcheteur bob = attendre(FS::compteDeLAcheteurDetail(QStringLiteral(" BOB"), QString()));
  EXPECT_TRUE(bob.ambigu);
  EXPECT_FALSE(bob.compte);
  const DetailAcheteur cyril = attendre(FS::compteDeLAcheteurDetail(QStringLiteral("cyril "), QString()));
  EXPECT_FALSE(cyril.ambigu);
  ASSERT_TRUE(cyril.compte);
  EXPECT_EQ(cyril.compte->client, QStringLiteral("Cyril"));
  // With neither name nor telephone there is nothing to look up, and the answer is no account
  // rather than an arbitrary one.
  EXPECT_FALSE(attendre(FS::compteDeLAcheteurDetail(QString(), QString())).compte);

  // Without a firm the search answers with an empty list, although the four accounts are still in
  // the table.
  pref(QStringLiteral("idm"), QString());
  EXPECT_TRUE(attendre(FS::chercher(QString())).isEmpty());
}

TEST_F(FidComptes, ParrainsEtBoucles) {
  const CompteFidelite x = ouvrir(QStringLiteral("Xavier"), QStringLiteral("0800"));
  const CompteFidelite p = ouvrir(QStringLiteral("Paul"), QStringLiteral("0801"), x);
  // Xavier sponsors Paul and Paul sponsors Fifi, so Fifi's second-level sponsor is filled in from
  // Paul's own sponsor, though only Paul was given.
  CompteFidelite f = ouvrir(QStringLiteral("Fifi"), QStringLiteral("0802"), p);
  EXPECT_EQ(f.parrainNom, QStringLiteral("Paul"));
  EXPECT_EQ(f.parrain2Iu, x.iu);
  EXPECT_EQ(f.parrain2Nom, QStringLiteral("Xavier"));

  const QString boucle = QStringLiteral(
      "Ce client est déjà parrainé, directement ou non, par celui que vous voulez lui donner comme parrain. "
      "Les deux "
      "se renverraient l'un à l'autre.");
  CompteFidelite xMut = x;
  // Putting Xavier under Fifi would close the ring Fifi, Paul, Xavier, Fifi. The link is indirect,
  // so looking at Fifi's direct sponsor alone would miss it.
  EXPECT_EQ(attendre(FS::changerParrain(xMut, f)).message, boucle);
  EXPECT_EQ(attendre(FS::changerParrain(xMut, x)).message,
            QStringLiteral("Un client ne peut pas être son propre parrain."));
  // No account has the id "A": the two ids are trimmed and compared with each other, and that is
  // enough to refuse.
  EXPECT_EQ(attendre(FS::motifSiBoucle(QStringLiteral(" A "), QStringLiteral("A"))),
            QStringLiteral("Un client ne peut pas être son propre parrain."));
  // An empty client id gives no reason to refuse.
  EXPECT_FALSE(attendre(FS::motifSiBoucle(QString(), x.iu)));

  // Removing the sponsor empties both levels, in the row and in the answer.
  const ResultatFidelite r = attendre(FS::changerParrain(f, std::nullopt));
  ASSERT_TRUE(r.ok());
  EXPECT_FALSE(r.compte->aUnParrain());
  EXPECT_FALSE(r.compte->aUnParrain2());
  EXPECT_EQ(
      entier(QStringLiteral("SELECT COUNT(*) FROM fidelite_comptes WHERE iu = ? AND parrain_iu = '' AND "
                            "parrain2_iu = '' AND etat = 'no'"),
             {f.iu}),
      1);
  f.iu = QStringLiteral("INCONNU");
  EXPECT_EQ(attendre(FS::changerParrain(f, x)).message,
            QStringLiteral("Compte introuvable sur cet appareil."));
}

TEST_F(FidComptes, BoucleCherchéeSurDixNiveauxSeulement) {
  // A chain c0 <- c1 <- ... <- c11: c(k+1) is sponsored by ck.
  QList<CompteFidelite> c{ouvrir(QStringLiteral("c0"), QStringLiteral("0700"))};
  // Each new account takes the one before it as sponsor. The padded index gives telephones 0701 to
  // 0711, all different, because a repeated number would be refused.
  for (int i = 1; i <= 11; ++i)
    c << ouvrir(QStringLiteral("c%1").arg(i), QStringLiteral("07%1").arg(i, 2, 10, QLatin1Char('0')),
                c.last());
  // c0 under c10: the walk from c10 meets c0 at its tenth step.
  EXPECT_TRUE(attendre(FS::motifSiBoucle(c[0].iu, c[10].iu)).has_value());
  // c0 under c11: eleven steps away, not examined.
  EXPECT_FALSE(attendre(FS::motifSiBoucle(c[0].iu, c[11].iu)).has_value());
  // The other way round there is no ring: c0 has no sponsor, so nothing leads from it back to c11.
  EXPECT_FALSE(attendre(FS::motifSiBoucle(c[11].iu, c[0].iu)).has_value());
}

TEST_F(FidComptes, CorrectionEtRenommageEnCascade) {
  CompteFidelite a = ouvrir(QStringLiteral("Ana"), QStringLiteral("0810"));
  const CompteFidelite b = ouvrir(QStringLiteral("Bo"), QStringLiteral("0811"), a);
  const CompteFidelite c = ouvrir(QStringLiteral("Cy"), QStringLiteral("0812"), b);
  // Three rows under the name "Ana": L1 carries her account id, L2 has no id and can only be tied
  // to her by name, and L3 carries another account's id.
  ligne(QStringLiteral("L1"), QStringLiteral("Ana"), a.iu, QStringLiteral("Entree"), 5);
  ligne(QStringLiteral("L2"), QStringLiteral("Ana"), QString(), QStringLiteral("Entree"), 3);  // by name
  ligne(QStringLiteral("L3"), QStringLiteral("Ana"), QStringLiteral("AUTRE"), QStringLiteral("Entree"), 1);
  {
    const proprietaires::PorteeEssai essai;
    base().rawUpdate(
        QStringLiteral("INSERT INTO gestion_fidelite (iu, client, compte_iu, source_compte_iu, "
                       "source_nom, idm, type, point, status) VALUES ('L4', 'Bo', ?, ?, 'Ana', 'M1', "
                       "'Entree', 1, '0')"),
        {b.iu, a.iu});
    // Sets every ledger row to 'ok', so that after the rename a row back at 'no' is one the rename
    // touched.
    base().rawUpdate(QStringLiteral("UPDATE gestion_fidelite SET etat = 'ok'"));
  }

  EXPECT_EQ(attendre(FS::modifierCompte(a, QStringLiteral(" "), QString())).message,
            QStringLiteral("Le nom du client est obligatoire."));
  EXPECT_EQ(attendre(FS::modifierCompte(a, QStringLiteral("Ana"), QStringLiteral("0811"))).message,
            QStringLiteral("Ce numéro de téléphone a déjà un compte de fidélité."));
  // A blank telephone is accepted in a correction and stored as empty, whereas opening an account
  // refuses it.
  const ResultatFidelite r = attendre(FS::modifierCompte(a, QStringLiteral(" Anne "), QStringLiteral(" ")));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.compte->client, QStringLiteral("Anne"));
  EXPECT_EQ(r.compte->telephone, QString());

  EXPECT_EQ(grandLivre().size(), 4);
  // Gives a column and the row's state as one text, such as "Anne/no", so one comparison covers
  // both the new name and the state. The row must exist, as the first result is taken unchecked.
  const auto champ = [](const QString& col, const QString& iu) {
    return base()
        .rawQuery(QStringLiteral("SELECT %1 || '/' || etat FROM gestion_fidelite WHERE iu = ?").arg(col),
                  {iu})
        .first()
        .first()
        .toString();
  };
  EXPECT_EQ(champ(QStringLiteral("client"), QStringLiteral("L1")), QStringLiteral("Anne/no"));
  EXPECT_EQ(champ(QStringLiteral("client"), QStringLiteral("L2")), QStringLiteral("Anne/no"));
  // Same name but another account: neither the name nor the state may change.
  EXPECT_EQ(champ(QStringLiteral("client"), QStringLiteral("L3")), QStringLiteral("Ana/ok"));
  EXPECT_EQ(champ(QStringLiteral("source_nom"), QStringLiteral("L4")), QStringLiteral("Anne/no"));
  // Sponsored accounts keep a copy of the sponsor's name, so the rename must reach both levels:
  // Bo's first sponsor and Cy's second.
  EXPECT_EQ(attendre(FS::parIu(b.iu))->parrainNom, QStringLiteral("Anne"));
  EXPECT_EQ(attendre(FS::parIu(c.iu))->parrain2Nom, QStringLiteral("Anne"));
}

}  // namespace
