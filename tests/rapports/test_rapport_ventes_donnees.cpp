/*
 * Checks the figures of the sales report inside SalesReportService, from the SQL that picks the
 * lines to the tables ready to be drawn. Query texts and their bound values go through S::_q to
 * the seeded database, and whole gatherings run either there or against a test server. The steps
 * without a database, such as grouping by currency or working out unit values, get literal rows.
 * The preferences internet_only, jc_actif and secteur steer a gathering, so they are set before
 * it. The seeded invoices, F1 to F5 for branch S1, serve as common reference figures.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <tuple>

#include "core/erreur.h"
#include "core/journee_commerciale.h"
#include "core/montants.h"
#include "core/termes_secteur.h"
#include "core/travailleur_base.h"
#include "rapport_ventes_fixture.h"
#include "rapports/sales_report_service.h"
#include "support/fixtures.h"
#include "support/semis_essai.h"

namespace {
using S = SalesReportService;

// A default context is a local one, so _q runs sql on the database with these values, and the
// request, which describes the call to the server, can stay empty.
Rows lignesLocales(const QString& sql, const QVariantList& params) {
  return attendre(S::_q(ContexteRapportVentes{}, RequeteRapportVentes{}, sql, params));
}

// The pointer leads into lignes and is good for as long as that list lives unchanged. It is the
// first match, or null when no line has this invoice.
const Row* parFacture(const Rows& lignes, const QString& facture) {
  for (const Row& l : lignes)
    if (l.value(QStringLiteral("facture")).toString() == facture) return &l;
  return nullptr;
}

// The failure text of a gathering, empty when it succeeds.
QString echecRassemblement(const EntreesRapportVentes& e) {
  // The data is dropped, as the failure alone matters here. A success gives an empty text, so
  // comparing with an expected message also fails when nothing was thrown.
  try {
    attendre(S::rassembler(e));
  } catch (const std::exception& ex) {
    return texteErreur(ex);
  }
  return {};
}

// Sorted, because the order of the rows is not what these tests are about. Duplicates stay, so a
// line returned twice would show.
QStringList factures(const Rows& lignes) {
  QStringList f;
  for (const Row& l : lignes) f << l.value(QStringLiteral("facture")).toString();
  f.sort();
  return f;
}
}  // namespace

TEST_F(RapportVentesTest, LesQuatreFormesDeLignesParValeur) {
  // The same four values are bound to the sales and deleted queries below, so these must keep
  // their placeholders in the same number and order.
  const QVariantList p = S::parametres(QStringLiteral("M1"), QStringLiteral("S1"), mars());
  ASSERT_EQ(p.size(), 4);

  // Product detail: q is qte_vente when set and not 0.
  const Rows detail = lignesLocales(
      S::_requeteVentes(QStringLiteral("date_operation"), QStringLiteral("tous"), false, false), p);
  EXPECT_EQ(factures(detail), (QStringList{"F1", "F2", "F3", "F4", "F5"}));
  const Row* f1 = parFacture(detail, "F1");
  ASSERT_TRUE(f1);
  EXPECT_DOUBLE_EQ(f1->value("tot_pv").toDouble(), 29.5);
  EXPECT_DOUBLE_EQ(f1->value("tot_pa").toDouble(), 20);
  // The profit is not the plain difference of the two totals: 29.5 - 20 would give 9.5.
  EXPECT_DOUBLE_EQ(f1->value("profit").toDouble(), 9);
  const Row* f2 = parFacture(detail, "F2");
  // Three units for 4500 make 1500 each, and a profit of 1500 leaves a cost of 3000.
  EXPECT_DOUBLE_EQ(f2->value("qte").toDouble(), 3);
  EXPECT_DOUBLE_EQ(f2->value("tot_pv").toDouble(), 4500);
  EXPECT_DOUBLE_EQ(f2->value("profit").toDouble(), 1500);
  EXPECT_DOUBLE_EQ(parFacture(detail, "F3")->value("qte").toDouble(), 4);  // qte_vente 0
  EXPECT_DOUBLE_EQ(parFacture(detail, "F4")->value("qte").toDouble(), 1);  // qte_vente null

  // Product summary: one row per product and currency; null and empty currencies stay apart.
  const Rows synth = lignesLocales(S::_requeteVentes("date_operation", "tous", false, true), p);
  // Five lines give four rows, because the two Riz lines share a currency and merge. Their base
  // total of 45 is the amount before discount and tax, and 44.5 is the amount after them.
  ASSERT_EQ(synth.size(), 4);
  for (const Row& r : synth)
    if (r.value("produit") == "Riz") {
      EXPECT_DOUBLE_EQ(r.value("qte").toDouble(), 3);
      EXPECT_DOUBLE_EQ(r.value("tot_pv_base").toDouble(), 45);
      EXPECT_DOUBLE_EQ(r.value("tot_pv").toDouble(), 44.5);
      EXPECT_DOUBLE_EQ(r.value("tot_pa").toDouble(), 30);
      EXPECT_DOUBLE_EQ(r.value("profit").toDouble(), 14);
    }

  // Fee forms: the fee's name and the amount.
  const Rows frais = lignesLocales(S::_requeteVentes("date_operation", "tous", true, false), p);
  // The product of F2 comes back under the name frais and its total under montant.
  EXPECT_EQ(parFacture(frais, "F2")->value("frais").toString(), "Sucre");
  EXPECT_DOUBLE_EQ(parFacture(frais, "F2")->value("montant").toDouble(), 4500);
  EXPECT_EQ(parFacture(frais, "F5")->value("date").toString(), "2026-03-01");
  // The fee summary does not merge lines: five come back where the product summary gave four.
  EXPECT_EQ(lignesLocales(S::_requeteVentes("date_operation", "tous", true, true), p).size(), 5);

  // Deleted lines: status 1 only, with who and when.
  for (bool fraisForme : {false, true})
    for (bool s : {false, true}) {
      // The form and the summary flag change the columns but not the choice of lines, so the four
      // combinations must find the same one.
      const Rows del = lignesLocales(S::_requeteSupprimees("date_operation", "tous", fraisForme, s), p);
      ASSERT_EQ(del.size(), 1);
      EXPECT_EQ(del[0].value("delete_user").toString(), "chef@x.cd");
      EXPECT_EQ(del[0].value("delete_time").toString(), "2026-03-10 12:00");
    }
}

TEST_F(RapportVentesTest, AxeSuccursaleEtCaissierFiltrent) {
  // The cashier goes into the text of the query as well as into the entries, while the branch is a
  // bound value.
  const auto ventes = [](const QString& axe, const QString& caissier, const QString& suc) {
    return factures(lignesLocales(S::_requeteVentes(axe, caissier, false, false),
                                  S::parametres("M1", suc, mars(caissier))));
  };
  // An SQL expression that takes the place of the date_operation column in the queries.
  const QString jour = JourneeCommerciale::axe({});
  // "%" as the branch lets the other branches in, which adds F7. The business-day axis removes F5,
  // and a named cashier keeps just that person's sales.
  struct Cas {
    QString axe, caissier, suc;
    QStringList attendues;
  } cas[] = {
      {"date_operation", "tous", "S1", {"F1", "F2", "F3", "F4", "F5"}},
      {jour, "tous", "S1", {"F1", "F2", "F3", "F4"}},  // F5 belongs to February's business day
      {"date_operation", "tous", "%", {"F1", "F2", "F3", "F4", "F5", "F7"}},
      {"date_operation", "b@x.cd", "S1", {"F2"}},
  };
  for (const Cas& c : cas) EXPECT_EQ(ventes(c.axe, c.caissier, c.suc), c.attendues) << c.axe.toStdString();
  // A day by business day reads that day's rows through an index, not the firm's whole history.
  const Rows plan =
      base()->rawQuery(QStringLiteral("EXPLAIN QUERY PLAN ") + S::_requeteVentes(jour, "tous", false, false),
                       S::parametres("M1", "%", mars("tous")));
  ASSERT_FALSE(plan.isEmpty());
  // detail is SQLite's wording of a step of the plan and names the index in use. SQLite matches an
  // index on an expression only when the query has that same expression, so a change to the axis
  // has to be made in step with the index.
  EXPECT_TRUE(plan.first().value("detail").toString().contains("idx_ventes_axe_journee"))
      << plan.first().value("detail").toString().toStdString();

  // The axis comes from the business-day setting.
  EXPECT_EQ(S::_resoudreAxe(), "date_operation");
  // The setting is read at the call, so the change shows at once.
  PreferencesStore::instance().setString("jc_actif", "oui");
  EXPECT_EQ(S::_resoudreAxe(), jour);
}

TEST_F(RapportVentesTest, RassemblementLocal) {
  // COMMERCE is not a fee sector, hence "Client" as the payer and formeFrais false further down.
  PreferencesStore::instance().setString("secteur", "COMMERCE");
  const DonneesRapportVentes d = attendre(S::rassembler(mars(QStringLiteral("b@x.cd"))));
  // The cashier filter keeps one sale line but every payment of the branch.
  ASSERT_EQ(d.ventes.size(), 1);
  EXPECT_EQ(d.ventes[0].first, "FC");
  ASSERT_EQ(d.paiements.size(), 2);
  EXPECT_EQ(d.nomSuccursale, "Gombe");
  EXPECT_EQ(d.payeur, "Client");
  EXPECT_TRUE(d.admin && d.gros && !d.synthese && !d.formeFrais);
  ASSERT_EQ(d.supprimees.size(), 0);
  // Unlike the payments, the takings by means follow the cashier: one currency here against two
  // for the payments.
  ASSERT_EQ(d.moyens.size(), 1);
  EXPECT_EQ(d.moyens[0].second[0].moyen, "Mobile Money");
  EXPECT_EQ(d.totauxPaiements, (QList<QPair<QString, double>>{{"USD", 100}, {"FC", 5000}}));
  // The date is padded but the time need not be: 9:5:3 is accepted as well as 09:05:03.
  EXPECT_TRUE(
      QRegularExpression("^\\d{4}-\\d\\d-\\d\\d \\d{1,2}:\\d{1,2}:\\d{1,2}$").match(d.dateStamp).hasMatch());

  // Every branch: "%" and its own name whatever the dialog passed.
  const DonneesRapportVentes toutes = attendre(S::rassembler(mars("tous", "non", QString())));
  EXPECT_EQ(toutes.filtreSuc, "%");
  EXPECT_EQ(toutes.nomSuccursale, "Toutes les succursales");
  int lignes = 0;
  for (const auto& [devise, l] : toutes.ventes) lignes += int(l.size());
  // The lines are spread over the currency groups, so they are summed: five of branch S1 and F7
  // from outside it.
  EXPECT_EQ(lignes, 6);
  EXPECT_EQ(toutes.supprimees.size(), 1);

  // A branch without a name takes the preference.
  PreferencesStore::instance().setString("nomsuccursale", "Limete");
  EntreesRapportVentes e = mars();
  e.nomSuccursale.clear();
  EXPECT_EQ(attendre(S::rassembler(e)).nomSuccursale, "Limete");
}

// The takings by means are read on a second connection while the lines are: a failed read still
// fails the whole gathering, with the lines' own error, and leaves no read behind.
TEST_F(RapportVentesTest, RassemblementLocalEchoueAvecLaLectureDesLignes) {
  // With the table renamed, the lines and the takings both fail. The error of the lines is the one
  // thrown, and that of the takings goes to the log.
  semis(base()).execute(QStringLiteral("ALTER TABLE ventes RENAME TO ventes_cachees"));
  CaptureJournal journal;
  const QString erreur = echecRassemblement(mars());
  EXPECT_TRUE(erreur.contains("no such table: ventes")) << erreur.toStdString();
  EXPECT_TRUE(journal.contient("SalesReportService._totauxParMoyen : "));
  EXPECT_EQ(TravailleurBase::tachesEnAttente(), 0);

  // With the table back, the same gathering must succeed, which shows that the failure left
  // nothing that blocks the next one.
  semis(base()).execute(QStringLiteral("ALTER TABLE ventes_cachees RENAME TO ventes"));
  const DonneesRapportVentes d = attendre(S::rassembler(mars()));
  EXPECT_EQ(d.ventes.size(), 3);
  // There are three currency groups among the lines but two here: the lines keep the empty
  // currency apart, while the takings count it under USD.
  ASSERT_EQ(d.moyens.size(), 2);
  EXPECT_EQ(d.moyens[0].first, "USD");
}

TEST(RapportVentesValeurs, DevisesDesLignes) {
  const Rows lignes{{{"devise", "FC"}},
                    {{"devise", QVariant()}},
                    {{"devise", ""}},
                    {{"devise", "FC"}},
                    {{"devise", "USD"}}};
  // Groups come in the order in which their currency is first met. The null line opens the USD
  // group, which the last line then joins, and so USD stands before the empty currency.
  const LignesParDevise g = S::parDevise(lignes, "USD");
  ASSERT_EQ(g.size(), 3);
  EXPECT_EQ(g[0].first, "FC");
  EXPECT_EQ(g[0].second.size(), 2);
  EXPECT_EQ(g[1].first, "USD");  // null joins the default currency
  EXPECT_EQ(g[1].second.size(), 2);
  EXPECT_EQ(g[2].first, "");  // empty is a currency of its own
}

TEST(RapportVentesValeurs, EquivalentsEnDollars) {
  // Groups without lines are enough, since the decision rests on the currency codes.
  const auto devises = [](QStringList codes) {
    LignesParDevise l;
    for (const QString& c : codes) l.append({c, {}});
    return l;
  };
  // Equivalents need the setting on, a rate above 0 and FC as the one currency, compared without
  // regard to case or outer spaces. FC next to USD gives false, and so does a report with no
  // currency.
  struct Cas {
    bool convertir;
    double taux;
    QStringList devises;
    bool attendu;
  } cas[] = {
      {true, 2850, {"FC"}, true},   {true, 2850, {" fc "}, true}, {true, 2850, {"FC", "USD"}, false},
      {false, 2850, {"FC"}, false}, {true, 0, {"FC"}, false},     {true, -1, {"FC"}, false},
      {true, 2850, {}, false},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(S::equivalentsUsd(c.convertir, c.taux, devises(c.devises)), c.attendu)
        << c.devises.join(',').toStdString() << " " << c.taux;
  EXPECT_EQ(montants::formatFr(1234.5), QString::fromUtf8("1\u202F234,50"));
}

TEST(RapportVentesValeurs, ValeursDesLignesDeSynthese) {
  // A quantity of 0 keeps the totals as unit values; a missing base is rebuilt from the total.
  const ValeursLigneVente v =
      S::valeursLigne({{"qte", 0}, {"tot_pa", 30}, {"tot_pv", 44.5}, {"remise", 1}, {"tva", 0.5}}, true);
  // Nothing is divided when the quantity is 0. The base of 45 is 44.5 with the discount of 1 added
  // back and the tax of 0.5 taken off.
  EXPECT_DOUBLE_EQ(v.pa, 30);
  EXPECT_DOUBLE_EQ(v.pv, 45);
  const ValeursLigneVente w =
      S::valeursLigne({{"qte", 3}, {"tot_pa", 30}, {"tot_pv_base", 45}, {"tot_pv", 44.5}}, true);
  // With a quantity of 3 the cost is 30 / 3 = 10. The base total is given, so the price is 45 / 3
  // = 15 and not 44.5 / 3.
  EXPECT_DOUBLE_EQ(w.pa, 10);
  EXPECT_DOUBLE_EQ(w.pv, 15);
  const ValeursLigneVente g = S::valeursLigne({{"qte", 3}, {"unite_vente", "Gros"}, {"qte_vente", 3}}, false);
  // A wholesale line needs the unit "gros", in either case, and a qte_vente other than 0. The two
  // checks below each take one of these away.
  ASSERT_TRUE(g.gros);
  EXPECT_FALSE(S::valeursLigne({{"qte", 3}, {"unite_vente", "detail"}, {"qte_vente", 3}}, false).gros);
  EXPECT_FALSE(S::valeursLigne({{"unite_vente", "gros"}, {"qte_vente", 0}}, false).gros);
}

TEST(RapportVentesValeurs, SecteursEtPayeur) {
  // The sector is matched as a whole word without regard to case: "ecole" is a school, while
  // "ECOLES" is not and falls back to "Client".
  struct Cas {
    const char* secteur;
    bool frais;
    const char* payeur;
  } cas[] = {{"ECOLE", true, "Apprenant"},    {"UNIVERSITE", true, "Étudiant"}, {"CLINIQUE", true, "Patient"},
             {"RESTAURANT", false, "Client"}, {"ecole", true, "Apprenant"},     {"ECOLES", false, "Client"}};
  for (const Cas& c : cas) {
    // The sector is set in the shared TermesSecteur as well as passed to the calls, so both
    // sources agree.
    TermesSecteur::setSecteur(QString::fromUtf8(c.secteur));
    EXPECT_EQ(S::secteurFrais(QString::fromUtf8(c.secteur)), c.frais) << c.secteur;
    EXPECT_EQ(S::motPayeur(QString::fromUtf8(c.secteur)), QString::fromUtf8(c.payeur)) << c.secteur;
  }
}

TEST(RapportVentesValeurs, TableauxDuDocument) {
  DonneesRapportVentes d;
  d.admin = false;
  d.ventes = {{"USD", {{{"produit", "Riz"}, {"qte", 2}, {"pv", 15}, {"pa", 10}, {"facture", "F1"}}}},
              {"FC", {{{"produit", "Sucre"}, {"qte", 1}, {"pv", 1500}}}}};
  d.paiements = {{"USD", {{{"montant", 100}, {"facture", "F1"}, {"date_operation", "2026-03-10"}}}}};
  // Fills d.lignesPaiements in place from d.paiements, so it has to run before the payment rows
  // are looked at.
  S::construirePaiements(d);
  const QStringList cols = S::colonnesVentes(d);
  EXPECT_EQ(cols, (QStringList{"#", "Date", "Produit", "Client", "Facture", "Qté", "PV", "Remise", "TVA",
                               "Total PV"}));
  const QList<LigneTableauVentes> t = S::tableauVentes(d);
  // Sub-heading, line, total, spacer for each of the two currencies; every row as wide as the header.
  ASSERT_EQ(t.size(), 8);
  EXPECT_EQ(t[0].genre, LigneTableauVentes::SousTitre);
  EXPECT_EQ(t[0].cellules[1], "USD");
  EXPECT_EQ(t[1].cellules[3], "N/A");  // no client
  EXPECT_EQ(t[2].cellules[2], "TOTAL USD");
  EXPECT_EQ(t[3].genre, LigneTableauVentes::Espace);
  EXPECT_EQ(t[5].cellules[0], "1");  // numbering restarts
  for (const auto& r : t) EXPECT_EQ(r.cellules.size(), cols.size());
  // Payments: the missing client is "Inconnu" and one currency still ends with a spacer.
  ASSERT_EQ(d.lignesPaiements.size(), 3);
  EXPECT_EQ(d.lignesPaiements[0].cellules[0], "Inconnu");
  EXPECT_EQ(d.lignesPaiements[2].genre, LigneTableauVentes::Espace);
  // Synthesis: sales total plus advances of the same currency; FC has none.
  const QList<SyntheseDevise> s = S::synthese(d);
  ASSERT_EQ(s.size(), 2);
  // Sales of 2 x 15 = 30 plus the payment of 100.
  EXPECT_DOUBLE_EQ(s[0].general(), 130);
  EXPECT_DOUBLE_EQ(s[1].avances, 0);
  EXPECT_EQ(S::colonnesSynthese(d),
            (QStringList{"Devise", "Total PV", "Remise", "TVA", "Avances", "Total Général"}));
  // The deleted table depends on both flags: gros brings in the wholesale column just ahead of PA
  // and PV, and who deleted the line and when close the row.
  d.admin = true;
  d.gros = true;
  EXPECT_EQ(S::colonnesSupprimees(d).mid(6, 3), (QStringList{"Vendu en gros", "PA", "PV"}));
  EXPECT_EQ(S::colonnesSupprimees(d).mid(14), (QStringList{"Supprimé par", "Date suppression"}));
}

// --- online

TEST_F(RapportVentesTest, EnLigneLesChampsSuiventLaRequete) {
  auto& p = PreferencesStore::instance();
  // Gathered before the switch to the server, to be the reference for the online totals.
  const DonneesRapportVentes local = attendre(S::rassembler(mars()));
  p.setString("internet_only", "oui");
  p.setString("jc_actif", "oui");
  // Clears the record so that the count below covers this one gathering.
  serveurEssai().oublierRequetes();
  const DonneesRapportVentes enLigne = attendre(S::rassembler(mars("tous", "oui")));
  const QList<RequeteHttp> r = serveurEssai().requetesRecues(QString::fromLatin1(S::kChemin));
  ASSERT_EQ(r.size(), 4);
  struct Attendu {
    const char* action;
    // caissier also stands for the journee field and synthese for the forme field, as the pairs go
    // together. Where a flag is false the fields are expected empty: payments take neither the
    // cashier nor the business day.
    bool caissier, synthese;
  } attendus[] = {{"lignes_ventes", true, true},
                  {"totaux_moyens", true, false},
                  {"lignes_paiements", false, false},
                  {"lignes_supprimees", true, true}};
  for (int i = 0; i < 4; ++i) {
    const Attendu& a = attendus[i];
    EXPECT_EQ(r[i].valeur("action"), a.action);
    EXPECT_EQ(r[i].valeur("idm"), "M1");
    EXPECT_EQ(r[i].valeur("id_suc"), "S1");
    EXPECT_EQ(r[i].valeur("date_debut"), "2026-03-01");
    EXPECT_EQ(r[i].valeur("caissier"), a.caissier ? "tous" : "") << a.action;
    EXPECT_EQ(r[i].valeur("journee"), a.caissier ? "1" : "") << a.action;
    EXPECT_EQ(r[i].valeur("synthese"), a.synthese ? "oui" : "") << a.action;
    EXPECT_EQ(r[i].valeur("forme"), a.synthese ? "produits" : "") << a.action;
  }
  // The business day is on: F5 is gone; the texts of the answer are reals again.
  int lignes = 0;
  for (const auto& [devise, l] : enLigne.ventes) {
    lignes += int(l.size());
    for (const Row& row : l) EXPECT_EQ(row.value("tot_pv").typeId(), QMetaType::Double);
  }
  EXPECT_EQ(lignes, 4);
  // The totals agree although the business day was off for the local gathering, because payments
  // do not follow that setting.
  EXPECT_EQ(enLigne.totauxPaiements, local.totauxPaiements);
  EXPECT_EQ(enLigne.moyens.size(), local.moyens.size());
}

TEST(RapportVentesValeurs, TextesDuServeurDeviennentDesReels) {
  // The conversion goes by key. Amounts and quantities become reals whether the text has a point,
  // a comma or outer spaces, other keys keep their text, and a null stays null instead of turning
  // into 0.
  const Row r = S::convertirLigneEnLigne({{"qte", "2"},
                                          {"pv", "1500.5"},
                                          {"remise", "1,5"},
                                          {"pa", QVariant()},
                                          {"client", "douze"},
                                          {"montant", 7},
                                          {"tot_pv", " 3 "}});
  EXPECT_EQ(r.value("qte"), QVariant(2.0));
  EXPECT_EQ(r.value("pv"), QVariant(1500.5));
  EXPECT_EQ(r.value("remise"), QVariant(1.5));
  EXPECT_TRUE(r.value("pa").isNull());              // missing, counted as 0 by its readers
  EXPECT_EQ(r.value("client"), QVariant("douze"));  // not a number key
  EXPECT_DOUBLE_EQ(r.value("montant").toDouble(), 7);
  EXPECT_EQ(r.value("tot_pv"), QVariant(3.0));
  // Both values must be refused, with the key and the value named in the message. A map has no
  // text to show and appears as "?".
  for (const auto& [cle, valeur, vu] : {std::tuple{"pa", QVariant("douze"), "douze"},
                                        std::tuple{"tot_pv", QVariant(QVariantMap{{"v", 1}}), "?"}}) {
    try {
      S::convertirLigneEnLigne({{"qte", 1}, {cle, valeur}});
      ADD_FAILURE() << cle;
    } catch (const ErreurMeruva& e) {
      EXPECT_EQ(e.message(), QStringLiteral("« %1 » n'est pas un nombre : « %2 »").arg(cle, vu));
    }
  }
}

TEST_F(RapportVentesTest, EnLigneUnEchecFaitEchouerLaRequete) {
  PreferencesStore::instance().setString("internet_only", "oui");
  const QString chemin = QString::fromLatin1(S::kChemin);
  // The cases mix answers that fail as a whole (a status of error, HTTP 500, a page that is not
  // JSON) with well-formed ones that hold a bad amount. A message sent by the server is passed on,
  // and the default text is used when there is none.
  struct Cas {
    ComportementEssai comportement;
    QString attendu;
  } cas[] = {
      {{0, 200, R"({"status":"error"})", "application/json"}, "Erreur API rapport"},
      {{0, 200, R"({"status":"error","message":"Base fermée"})", "application/json"}, "Base fermée"},
      {{0, 500, "panne"}, texteEchecServeur(EchecServeur::ErreurHttp, 500)},
      {{0, 200, "<html>"}, texteEchecServeur(EchecServeur::ReponseIllisible, 200)},
      // An amount that is no number fails the report rather than count 0 in its totals.
      {{0, 200, R"({"status":"success","data":[{"facture":"F1","qte":1,"pv":"abc","devise":"USD"}]})",
        "application/json"},
       "« pv » n'est pas un nombre : « abc »"},
      {{0, 200, R"({"status":"success","data":[{"facture":"F1","qte":1,"tot_pv":{"v":2},"devise":"USD"}]})",
        "application/json"},
       "« tot_pv » n'est pas un nombre : « ? »"},
  };
  for (const Cas& c : cas) {
    serveurEssai().setComportement(chemin, c.comportement);
    // Made afresh for each case, so that a line logged by an earlier one cannot satisfy the check.
    CaptureJournal journal;
    const QString erreur = echecRassemblement(mars());
    EXPECT_EQ(erreur, c.attendu);
    EXPECT_TRUE(journal.contient("SalesReportService._q (online) erreur: " + c.attendu))
        << erreur.toStdString();
    // The takings block keeps its own rule: an empty block, no failure.
    EXPECT_TRUE(attendre(S::_totauxParMoyen({true, "date_operation"}, {}, {})).isEmpty());
    serveurEssai().effacerComportements();
  }
}

// --- takings by payment means

TEST(RapportVentesMoyens, LignesDevenantDesEntrees) {
  // Amounts and counts come as numbers or as texts. "abc" counts as 0 in this block, whereas the
  // same text in a report line makes the whole report fail.
  const Rows lignes{
      {{"devise", "USD"}, {"moyen", "Cash"}, {"montant", 10.0}, {"factures", 1}},
      {{"devise", "USD"}, {"moyen", "Non precise"}, {"montant", "25"}, {"factures", "3"}},
      {{"devise", " "}, {"moyen", "   "}, {"montant", 5.0}, {"factures", 1}},
      {{"devise", QVariant()}, {"moyen", QVariant()}, {"montant", "abc"}, {"factures", 2}},
      {{"devise", "FC"}, {"moyen", "M-Pesa"}, {"montant", 0.0}, {"factures", 0}},    // dropped
      {{"devise", "FC"}, {"moyen", "Banque"}, {"montant", 0.0}, {"factures", "2"}},  // kept: invoices
  };
  const TotauxParMoyen t = S::lireTotauxParMoyen(lignes);
  // The blank and the null currency both fall under USD, which therefore holds four entries.
  ASSERT_EQ(t.size(), 2);
  EXPECT_EQ(t[0].first, "USD");
  const auto& usd = t[0].second;
  ASSERT_EQ(usd.size(), 4);
  // The amounts run 25, 10, 5, 0. Missing, blank and unaccented means take the same label, but
  // their entries are not added together, so it appears three times.
  EXPECT_EQ(usd[0].moyen, "Non précisé");  // largest first
  EXPECT_EQ(usd[0].factures, 3);
  EXPECT_EQ(usd[1].moyen, "Cash");
  EXPECT_EQ(usd[2].moyen, "Non précisé");
  EXPECT_EQ(usd[3].moyen, "Non précisé");
  EXPECT_DOUBLE_EQ(usd[3].montant, 0);
  ASSERT_EQ(t[1].second.size(), 1);
  EXPECT_EQ(t[1].second[0].moyen, "Banque");
}

TEST(RapportVentesMoyens, LignesDuClasseurCoupeesOuCompletees) {
  // The second argument of _tableauMoyensExcel is the width of the sheet: the block has four
  // columns of its own, filled up to 6 cells or cut down to 3.
  const TotauxParMoyen t{{"USD", {{"Cash", 1500, 2}, {"Carte", 20.5, 1}}}};
  const QList<QStringList> six = S::_tableauMoyensExcel(t, 6);
  ASSERT_EQ(six.size(), 6);
  for (const QStringList& r : six) EXPECT_EQ(r.size(), 6);
  EXPECT_EQ(six[1][0], "VENTES : TOTAUX PAR DEVISE ET PAR MOYEN DE PAIEMENT");
  EXPECT_EQ(six[3].mid(0, 4), (QStringList{"USD", "Cash", "2", "1500.00"}));
  // The total adds the two entries above it: 2 + 1 = 3 invoices and 1500 + 20.5 = 1520.50.
  EXPECT_EQ(six[5].mid(0, 4), (QStringList{"USD", "TOTAL USD", "3", "1520.50"}));
  const QList<QStringList> trois = S::_tableauMoyensExcel(t, 3);
  // At a width of 3 the amount column falls away.
  EXPECT_EQ(trois[2], (QStringList{"Devise", "Moyen de paiement", "Factures"}));
  EXPECT_TRUE(S::_tableauMoyensExcel({}, 6).isEmpty());
}

TEST_F(RapportVentesTest, TotauxParMoyenLocauxEtFiltreCaissier) {
  const ContexteRapportVentes ctx;
  // The last field of the request is the cashier. The others can stay empty for a local read,
  // because firm, branch and period come from the bound values.
  const TotauxParMoyen tous =
      attendre(S::_totauxParMoyen(ctx, {"", "", "", "", "", "tous"}, S::parametres("M1", "S1", mars())));
  ASSERT_EQ(tous.size(), 2);
  // Finds USD by its code, so the check does not depend on the order of the currencies.
  for (const auto& [devise, entrees] : tous)
    if (devise == "USD") {
      EXPECT_EQ(entrees[0].moyen, "Cash");
      // 29.5 for F1 and 15 for F5.
      EXPECT_DOUBLE_EQ(entrees[0].montant, 44.5);  // F1 and F5
      EXPECT_EQ(entrees[0].factures, 2);
    }
  const TotauxParMoyen b = attendre(
      S::_totauxParMoyen(ctx, {"", "", "", "", "", "b@x.cd"}, S::parametres("M1", "S1", mars("b@x.cd"))));
  ASSERT_EQ(b.size(), 1);
  EXPECT_EQ(b[0].first, "FC");
  EXPECT_DOUBLE_EQ(b[0].second[0].montant, 4500);

  // A local failure is logged and gives no block.
  CaptureJournal journal;
  // An axis naming a column that does not exist makes the SQL fail without touching the table.
  EXPECT_TRUE(attendre(S::_totauxParMoyen({false, "colonne_absente"}, {"", "", "", "", "", "tous"},
                                          S::parametres("M1", "S1", mars())))
                  .isEmpty());
  EXPECT_TRUE(journal.contient("SalesReportService._totauxParMoyen : "));
}
