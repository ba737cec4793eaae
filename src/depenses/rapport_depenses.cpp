/*
 * Builds the expense report: reads the rows of a period, sums them by currency and lays them out
 * as a PDF. Rows come from the local database through lireLocal() or from the server through
 * lireEnLigne(), and pdf() reads their columns by name. The table and the totals share montant()
 * and devise(), so they agree on what a row is worth. Blocks measure their text first and draw
 * later through closures stored in their slices. An unreadable date stops the report with an
 * exception, while an unreadable amount counts as 0.
 */
#include "depenses/rapport_depenses.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/journee_commerciale.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "impression/blocs_pdf.h"
#include "impression/polices_pdf.h"
#include "impression/tableau_rapide_pdf.h"

namespace rapportDepenses {
namespace depensesRapportDepenses {
namespace {

constexpr QColor kBleu{0x19, 0x76, 0xD2};
constexpr QColor kGrisBordure{0xE0, 0xE0, 0xE0};
constexpr double kInterligne = 5;

// True for a missing column or a database NULL, not for an empty text: the defaults built on it
// leave an empty text as it is.
bool absent(const QVariant& v) { return !v.isValid() || v.isNull(); }

// The firm and branch at the left, the report's title, agent, date and period at the right.
class EnteteBloc : public BlocPdf {
 public:
  explicit EnteteBloc(EnteteRapport e) : _e(std::move(e)) {}
  // Both columns are measured at half the width before anything is drawn, and the taller one sets
  // the height. They form a single slice because their lines are drawn side by side.
  DecoupePdf decouper(double largeur) const override {
    const double moitie = largeur / 2;
    auto colonne = [&](const QList<QPair<QString, StylePdf>>& lignes) {
      std::vector<TexteMesurePdf> m;
      for (const auto& [t, s] : lignes) m.push_back(mesurerTextePdf(t, s, moitie));
      return m;
    };
    StylePdf titre{18, true, false, depensesRapportDepenses::kBleu};
    StylePdf droiteTitre{16, true, false, depensesRapportDepenses::kBleu, AlignementPdf::droite};
    StylePdf droite{10, false, false, Qt::black, AlignementPdf::droite};
    auto gauche = colonne({{_e.entreprise, titre},
                           {QStringLiteral("Succursale: ") + _e.succursale, StylePdf{12}},
                           {QStringLiteral("Adresse: ") + _e.adresse, StylePdf{10}},
                           {QStringLiteral("Téléphone: ") + _e.telephone, StylePdf{10}}});
    auto droiteCol = colonne({{QStringLiteral("Rapport des Dépenses"), droiteTitre},
                              {QStringLiteral("Agent: ") + _e.agent, droite},
                              {QStringLiteral("Date: ") + _e.dateImpression, droite},
                              {QStringLiteral("Période: ") + _e.periode, droite}});
    // Gaps stand between lines only: four lines have three, so 15 is added to the sum of their
    // heights. The drawing steps by the same gap, and the two must change together.
    auto hauteur = [](const std::vector<TexteMesurePdf>& c) {
      double h = 0;
      for (const auto& m : c) h += m.hauteur;
      return h + kInterligne * double(c.size() - 1);
    };
    TranchePdf t;
    t.hauteur = std::max(hauteur(gauche), hauteur(droiteCol));
    // Captured by value: the drawing runs after this method has returned, when its locals are
    // gone.
    t.dessiner = [gauche, droiteCol, moitie](QPainter& p, double x, double y, double) {
      double yg = y;
      for (const auto& m : gauche) {
        m.dessiner(p, x, yg);
        yg += m.hauteur + kInterligne;
      }
      double yd = y;
      for (const auto& m : droiteCol) {
        m.dessiner(p, x + moitie, yd);
        yd += m.hauteur + kInterligne;
      }
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  EnteteRapport _e;
};

// One box per currency, flush right, rows added when they do not fit in one.
class BoitesTotaux : public BlocPdf {
 public:
  explicit BoitesTotaux(QStringList textes) : _textes(std::move(textes)) {}
  // Fills rows from left to right and opens a new one when the next box would pass the width. With
  // a width of 300 and three boxes of 120, the first two bring the count to 130 then 260; the
  // third would reach 390 and starts a second row. No totals give no slice at all.
  DecoupePdf decouper(double largeur) const override {
    DecoupePdf d;
    if (_textes.isEmpty()) return d;
    const QFont police = polices_pdf::police(12, true);
    const QFontMetricsF fm(police, appareilMesurePdf());
    constexpr double kInterieur = 8, kEcart = 10;
    const double hBoite = fm.height() + 2 * kInterieur;
    // Starts with one empty row, so last() is valid from the first box on. The emptiness test
    // below lets a box wider than the page take a row of its own without leaving an empty one
    // before it.
    QList<QList<QPair<QString, double>>> rangees(1);
    double occupe = 0;
    for (const QString& t : _textes) {
      const double w = fm.horizontalAdvance(t) + 2 * kInterieur;
      if (!rangees.last().isEmpty() && occupe + kEcart + w > largeur) {
        rangees.append(QList<QPair<QString, double>>());
        occupe = 0;
      }
      rangees.last().append({t, w});
      occupe += kEcart + w;
    }
    for (const auto& rangee : rangees) {
      TranchePdf t;
      t.hauteur = hBoite + 4;
      t.dessiner = [rangee, police, hBoite](QPainter& p, double x, double y, double largeurCol) {
        // The total counts a gap before each box, the first included, exactly as the loop below
        // advances. Two boxes of 120 in 300 take 260: drawing starts at 40, the boxes lie at 50 to
        // 170 and 180 to 300, and the last one ends on the right edge.
        double total = 0;
        for (const auto& b : rangee) total += kEcart + b.second;
        double bx = x + largeurCol - total;
        p.setFont(police);
        for (const auto& [texte, w] : rangee) {
          bx += kEcart;
          const QRectF boite(bx, y, w, hBoite);
          p.setPen(QPen(depensesRapportDepenses::kBleu, 1));
          p.setBrush(Qt::NoBrush);
          p.drawRoundedRect(boite, 4, 4);
          p.drawText(boite, Qt::AlignCenter, texte);
          bx += w;
        }
      };
      d.tranches.push_back(std::move(t));
    }
    return d;
  }

 private:
  QStringList _textes;
};

// "yyyy-MM-dd" from the first ten characters: some writers store a time after the date.
QString dateCellule(const Row& l) {
  // "2024-03-05 14:20:00" is cut to "2024-03-05" before parsing. A text that still gives no date
  // throws with the raw value in the message, and the exception leaves pdf() without a document.
  const QString brut = enTexte::champ(l, "date_operation");
  const QDate d = QDate::fromString(brut.left(10), formatsDate::kJourStocke);
  if (!d.isValid()) throw ErreurMeruva(QStringLiteral("Date illisible : ") + brut);
  return d.toString(formatsDate::kJour);
}

// Rows are appended in their printed order: heading, one line per expense, then one line per
// currency total. The branch column exists only when toutes is set, so the titles, the cells and
// the widths each test it and must stay the same length.
std::unique_ptr<BlocPdf> tableau(const Rows& lignes, const QList<QPair<QString, double>>& sommes,
                                 bool toutes) {
  QStringList titres{
      QStringLiteral("#"),       QStringLiteral("Date"),         QStringLiteral("Catégorie"),
      QStringLiteral("Motif"),   QStringLiteral("Type Dépense"), QStringLiteral("Mode Paiement"),
      QStringLiteral("Montant"), QStringLiteral("Bénéficiaire")};
  if (toutes) titres << QStringLiteral("Succursale");
  QList<LigneTableauRapidePdf> t;
  t.reserve(lignes.size() + sommes.size() + 1);
  LigneTableauRapidePdf entete;
  entete.cellules = titres;
  // An index into the fonts set in the style further down: 1 is the bold 9 of the heading, 2 the
  // bold 8 of the totals.
  entete.police = 1;
  entete.fond = kBleu;
  entete.texte = Qt::white;
  entete.lieeALaSuivante = true;
  t.append(std::move(entete));
  int rang = 0;
  for (const Row& l : lignes) {
    // A missing type is printed as "Charge" and a missing mode as "Cash"; the test is made on the
    // raw value, since a text alone could not tell NULL from empty.
    const QString type = enTexte::champ(l, "type_depense"), mode = enTexte::champ(l, "mode_paiement");
    LigneTableauRapidePdf r;
    r.cellules = QStringList{
        QString::number(++rang),
        dateCellule(l),
        enTexte::champ(l, "categorie"),
        enTexte::champ(l, "motif"),
        depensesRapportDepenses::absent(l.value(QStringLiteral("type_depense"))) ? QStringLiteral("Charge")
                                                                                 : type,
        depensesRapportDepenses::absent(l.value(QStringLiteral("mode_paiement"))) ? QStringLiteral("Cash")
                                                                                  : mode,
        montants::formatMontant(montant(l), devise(l)),
        enTexte::champ(l, "beneficiaire")};
    if (toutes) {
      // The local query joins the branch name and gives NULL when the branch is unknown; the id is
      // then printed so that the row can still be traced.
      const QString nom = enTexte::champ(l, "succursale");
      r.cellules << (nom.isEmpty() ? enTexte::champ(l, "id_suc") : nom);
    }
    t.append(std::move(r));
  }
  for (const auto& [dv, somme] : sommes) {
    LigneTableauRapidePdf r;
    QStringList c;
    // As many empty cells as there are titles, 8 or 9; positions 5 and 6 put the label under "Mode
    // Paiement" and the sum under "Montant", in line with the amounts above.
    for (int i = 0; i < titres.size(); ++i) c << QString();
    c[5] = QStringLiteral("Total ") + dv;
    c[6] = montants::formatFr(somme);
    r.cellules = c;
    r.police = 2;
    t.append(std::move(r));
  }
  StyleTableauRapidePdf s;
  s.polices = {polices_pdf::police(8), polices_pdf::police(9, true), polices_pdf::police(8, true)};
  s.alignements = {AlignementPdf::droite, AlignementPdf::gauche, AlignementPdf::gauche,
                   AlignementPdf::gauche, AlignementPdf::gauche, AlignementPdf::gauche,
                   AlignementPdf::droite, AlignementPdf::gauche, AlignementPdf::gauche};
  s.bordure = kGrisBordure;
  s.epaisseurBordure = 0.5;
  s.marge = 2;
  // The margin is copied into the closure because the style itself is moved away on return.
  s.largeurs = [toutes, marge = s.marge](double largeur, const std::vector<double>& plusLarges) {
    // A fixed column grows to its widest text: row 1000 or a large amount would wrap and double
    // the height of every row.
    const auto fixe = [&](size_t i, double w) {
      // With a margin of 2, a widest text of 17.2 in the first column gives 18 + 4 = 22, more than
      // the 20 asked for, so 22 is used; a text of 12 gives 16 and the column stays at 20. The
      // size test covers a column for which no measure was given.
      return i < plusLarges.size() ? std::max(w, std::ceil(plusLarges[i]) + 2 * marge) : w;
    };
    // Each pair holds a fixed width and a share, one of them 0. The shares add up to 5.9, or 6.9
    // with the branch column, and the order is that of the titles.
    std::vector<std::pair<double, double>> fp{{fixe(0, 20), 0}, {fixe(1, 60), 0}, {0, 1.2},         {0, 1.5},
                                              {0, 1},           {0, 1},           {fixe(6, 70), 0}, {0, 1.2}};
    if (toutes) fp.emplace_back(0, 1);
    return largeursColonnesPdf(fp, largeur, 0);
  };
  return tableauRapidePdf(std::move(t), std::move(s));
}

ChampsFormulaire champs(QDate debut, QDate fin, const QString& idm, const QString& idSuc) {
  return {{QStringLiteral("action"), QStringLiteral("get_report")},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc},
          {QStringLiteral("date_debut"), debut.toString(formatsDate::kJourStocke)},
          {QStringLiteral("date_fin"), fin.toString(formatsDate::kJourStocke)}};
}

}  // namespace
}  // namespace depensesRapportDepenses

QString textePeriode(QDate debut, QDate fin) {
  return debut.toString(formatsDate::kJour) + QStringLiteral(" - ") + fin.toString(formatsDate::kJour);
}

// The tests run in this order because an empty id means the whole firm, whatever name comes with
// it. An id without a name falls back to the branch name held in the preferences.
EnteteRapport enteteCourante(const QString& idSuc, const QString& nomSuc, QDate debut, QDate fin) {
  return enteteRapport::lire(idSuc.isEmpty()    ? QStringLiteral("Toutes les succursales")
                             : nomSuc.isEmpty() ? preference::nomSuccursale()
                                                : nomSuc,
                             textePeriode(debut, fin));
}

Rows lireLocal(QDate debut, QDate fin, const QString& idm, const QString& idSuc) {
  // One name per branch id: a branch listed twice would otherwise repeat each of its expenses.
  QString sql = QStringLiteral(
      "SELECT d.date_operation, d.categorie, d.motif, d.montant, d.beneficiaire, d.devise, d.type_depense, "
      "d.mode_paiement, d.id_suc, s.nom_succursal AS succursale FROM depenses d "
      "LEFT JOIN (SELECT id_suc, idm, MIN(nom_succursal) AS nom_succursal FROM succursal "
      "GROUP BY id_suc, idm) s ON s.id_suc = d.id_suc AND s.idm = d.idm "
      "WHERE d.status = '0' AND d.idm = ?");
  // Values are bound in the order of the question marks: firm, then the branch if there is one,
  // then the two dates. A condition added to the text needs its value at the same place in this
  // list.
  QVariantList args{idm};
  if (!idSuc.isEmpty()) {
    sql += QStringLiteral(" AND d.id_suc = ?");
    args << idSuc;
  }
  // Comparing ten characters keeps the last day whole: "2024-03-31 18:00" as a full text sorts
  // after "2024-03-31" and would fall outside BETWEEN, which includes both ends. Sorting by
  // currency first groups the rows and also sets the order of the totals.
  sql += QStringLiteral(" AND substr(") + JourneeCommerciale::axeActuel(QStringLiteral("d")) +
         QStringLiteral(", 1, 10) BETWEEN ? AND ? ORDER BY d.devise, d.id");
  args << debut.toString(formatsDate::kJourStocke) << fin.toString(formatsDate::kJourStocke);
  return DatabaseService::instance().rawQuery(sql, args);
}

// The ids are taken by value, as a coroutine may outlive the strings of its caller. A failed reply
// throws before its content is read; a reply without a "data" array gives no rows rather than an
// error.
QCoro::Task<Rows> lireEnLigne(QDate debut, QDate fin, QString idm, QString idSuc) {
  ReponseServeur r = co_await ServeurClient::instance().postFormulaire(
      QString::fromLatin1(kChemin), depensesRapportDepenses::champs(debut, fin, idm, idSuc),
      horloge::delaiMs(kDelaiMs));
  r.leverSiEchec();
  const QJsonObject o = serveur::objetReussi(r, QStringLiteral("Erreur rapport"));
  Rows lignes;
  for (const QJsonValue& v : o.value(QStringLiteral("data")).toArray())
    lignes.append(v.toObject().toVariantMap());
  co_return lignes;
}

// Rows without a currency count as "FC" and join that total. An empty text is not replaced and
// forms a currency of its own.
QString devise(const Row& ligne) {
  const QVariant v = ligne.value(QStringLiteral("devise"));
  return depensesRapportDepenses::absent(v) ? QStringLiteral("FC") : v.toString();
}

// A value already stored as a number is used directly; otherwise its text is parsed. When that
// fails too, the row is still printed but adds 0 to its total.
double montant(const Row& ligne) {
  const QVariant v = ligne.value(QStringLiteral("montant"));
  if (const auto n = lecteurNombre::nombreNatif(v)) return *n;
  return lecteurNombre::valeur(v.toString()).value_or(0.0);
}

// Keeps currencies in order of first appearance and never adds one to another: 1000 FC, 5 USD and
// 500 FC give FC 1500, then USD 5.
QList<QPair<QString, double>> totaux(const Rows& lignes) {
  QList<QPair<QString, double>> t;
  for (const Row& l : lignes) {
    const QString dv = devise(l);
    auto it = std::find_if(t.begin(), t.end(), [&](const auto& p) { return p.first == dv; });
    if (it == t.end())
      t.append({dv, montant(l)});
    else
      it->second += montant(l);
  }
  return t;
}

QByteArray pdf(const EnteteRapport& entete, const Rows& lignes, bool toutesSuccursales, int* pages) {
  FormatPdf format;
  format.largeur = 841.89;
  format.hauteur = 595.28;
  DocumentPdf doc(format.avecMarge(20));
  doc.setTitre(QStringLiteral("Rapport des Dépenses"));
  // Summed once and passed to both the table and the boxes, so the two show the same figures.
  const QList<QPair<QString, double>> sommes = totaux(lignes);
  doc.ajouterBloc(std::make_unique<depensesRapportDepenses::EnteteBloc>(entete));
  doc.ajouterBloc(std::make_unique<FiletPdf>(1.5, depensesRapportDepenses::kBleu, false, 3));
  doc.ajouterBloc(std::make_unique<EspacePdf>(15));
  doc.ajouterBloc(depensesRapportDepenses::tableau(lignes, sommes, toutesSuccursales));
  // Without rows there is no currency and so no box; the table is then left with its heading
  // alone.
  if (!sommes.isEmpty()) {
    doc.ajouterBloc(std::make_unique<EspacePdf>(20));
    QStringList boites;
    for (const auto& [dv, somme] : sommes)
      boites << QStringLiteral("TOTAL ") + dv + QStringLiteral(": ") + montants::formatFr(somme);
    doc.ajouterBloc(std::make_unique<depensesRapportDepenses::BoitesTotaux>(boites));
  }
  // The page count is asked for after the document is produced, since the layout decides it. A
  // caller that does not need it passes null.
  QByteArray octets = doc.produire();
  if (pages) *pages = doc.nombrePages();
  return octets;
}

}  // namespace rapportDepenses
