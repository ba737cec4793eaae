/*
 * Builds the gym's PDF documents: single-page QR sheets and a tabular member report. The QR
 * builders each assemble a head and a middle group of blocks and pass them to pageCentree, which
 * measures them and shares out the free height. The report is made in two steps: construireRapport
 * selects and formats the rows, then pdfRapport lays them out. Blocks travel as unique pointers,
 * and their ownership ends up with the document.
 */
#include "secteurs/salle_sport/documents_salle_pdf.h"

#include <QPainter>
#include <QPainterPath>

#include "core/en_texte.h"
#include "core/formats_date.h"
#include "impression/blocs_pdf.h"
#include "impression/codes_barres_pdf.h"
#include "impression/rapport_pdf.h"
#include "secteurs/salle_sport/regles_salle.h"

namespace documentsSallePdf {
namespace {

// Splits the block as for printing and adds up the slices, without drawing. The width must be the
// one used on the page, or wrapped text would be measured with the wrong number of lines.
double hauteur(const BlocPdf& b, double largeur) {
  double h = 0;
  for (const TranchePdf& t : b.decouper(largeur).tranches) h += t.hauteur;
  return h;
}

// Any category other than the two tested is labelled as access.
QString libelleCategorie(const QString& c) {
  if (c == QLatin1String("COACHING")) return QStringLiteral("Coaching");
  if (c == QLatin1String("JOUR")) return QStringLiteral("Journalier");
  return QStringLiteral("Accès");
}
}  // namespace
}  // namespace documentsSallePdf

// A branch without a name is shown by its id: "3" gives "Succursale 3".
QString EnteteSalle::libelleSuccursale() const {
  return succursale.isEmpty() ? QStringLiteral("Succursale ") + idSuc : succursale;
}

CadreQrPdf::CadreQrPdf(QString donnees, double cote, double marge, QColor bordure, double epaisseur,
                       double rayon)
    : _donnees(std::move(donnees)),
      _cote(cote),
      _marge(marge),
      _bordure(bordure),
      _epaisseur(epaisseur),
      _rayon(rayon) {}

// The column width plays no part in the size: the frame is one slice as high as the code plus both
// margins, so a side of 300 with a margin of 10 takes 320 points.
DecoupePdf CadreQrPdf::decouper(double) const {
  const DessinCode code = encoderCode(SymboleCode::qr, _donnees);
  const double boite = _cote + 2 * _marge;
  DecoupePdf d;
  // The code and the box size are copied into the closure, but the colours, margin and radius are
  // read through this, so the block must stay alive until the slice has been painted.
  d.tranches.push_back(TranchePdf{boite, [=, this](QPainter& p, double x, double y, double l) {
                                    // Centres the box in the width given at drawing time: 500
                                    // points and a box of 320 leave 90 on each side.
                                    const QRectF cadre(x + (l - boite) / 2, y, boite, boite);
                                    p.save();
                                    p.setRenderHint(QPainter::Antialiasing);
                                    p.setBrush(Qt::white);
                                    p.setPen(QPen(_bordure, _epaisseur));
                                    // A pen paints half its width on either side of the path.
                                    // Moving the rectangle in by that half keeps the border inside
                                    // the slice; a thickness of 2 needs 1 point per side.
                                    const double e = _epaisseur / 2;
                                    p.drawRoundedRect(cadre.adjusted(e, e, -e, -e), _rayon, _rayon);
                                    p.setBrush(Qt::black);
                                    p.setPen(Qt::NoPen);
                                    // Taking the margin off every side leaves a square of exactly
                                    // _cote, with white between the border and the code.
                                    dessinerCodePdf(p, code, cadre.adjusted(_marge, _marge, -_marge, -_marge),
                                                    true);
                                    p.restore();
                                  }});
  return d;
}

namespace documentsSalle {

// The member's token comes first; the "iu" field stands in when there is none. The on-screen card
// and its PDF carry the same payload, since _showQr computes it once for both.
QString payloadQr(const Row& abonne) {
  const QString jeton = enTexte::champ(abonne, "qr_token");
  return jeton.isEmpty() ? enTexte::champ(abonne, "iu") : jeton;
}

namespace {
// Returns null when address and telephone are both blank. Callers must test for that before adding
// the block, because pageCentree dereferences every block in its lists.
std::unique_ptr<BlocPdf> blocContact(const QString& adresse, const QString& telephone) {
  QStringList contact;
  for (const QString& t : {adresse, telephone})
    if (!t.trimmed().isEmpty()) contact << t.trimmed();
  if (contact.isEmpty()) return nullptr;
  return std::make_unique<TextePdf>(
      contact.join(QStringLiteral("  •  ")),
      StylePdf{10, false, false, QColor(0x75, 0x75, 0x75), AlignementPdf::centre});
}

// A text of at most `largeurMax` points, centred in the column.
std::unique_ptr<BlocPdf> texteEtroit(const QString& texte, double largeurMax, double largeur,
                                     StylePdf style) {
  // With a column of 500 and a limit of 360, the text gets 360 and each side 70. In a column
  // narrower than the limit the text takes the full width and the sides are 0.
  const double l = std::min(largeurMax, largeur), bord = (largeur - l) / 2;
  auto ligne = std::make_unique<LignePdf>(0);
  ligne->colonneFixe(std::make_unique<EspacePdf>(0), bord)
      .colonneFixe(std::make_unique<TextePdf>(texte, style), l)
      .colonneFixe(std::make_unique<EspacePdf>(0), bord);
  return ligne;
}

// The head at the top of one A4 page, the middle group halfway down what is left.
QByteArray pageCentree(const QString& titre, std::vector<std::unique_ptr<BlocPdf>> haut,
                       std::vector<std::unique_ptr<BlocPdf>> milieu,
                       std::unique_ptr<BlocPdf> pied = nullptr) {
  // The margin of 28 has to match the one the callers use to compute their own width, otherwise
  // their narrow texts would no longer be centred on this page.
  const FormatPdf f = FormatPdf::a4(28);
  DocumentPdf doc(f);
  doc.setTitre(titre);
  const double largeur = f.largeurUtile();
  // All heights are measured before any block is moved into the document, since the pointers are
  // empty afterwards.
  double occupe = 0;
  for (const auto& b : haut) occupe += documentsSallePdf::hauteur(*b, largeur);
  for (const auto& b : milieu) occupe += documentsSallePdf::hauteur(*b, largeur);
  if (pied) occupe += documentsSallePdf::hauteur(*pied, largeur);
  // Half of the free height goes above the middle group. With 786 points usable and 500 occupied,
  // that is (786 - 500 - 1) / 2 = 142.5. The point held back keeps rounding from filling the page
  // beyond its end, and content taller than the page gives 0 instead of a negative space.
  const double souple = std::max(0.0, (f.hauteur - f.margeHaut - f.margeBas - occupe - 1) / 2);
  for (auto& b : haut) doc.ajouterBloc(std::move(b));
  doc.ajouter<EspacePdf>(souple);
  for (auto& b : milieu) doc.ajouterBloc(std::move(b));
  // With a foot, the second half of the free height goes below the middle group and pushes the
  // foot to the bottom. Without one, that half simply stays blank.
  if (pied) {
    doc.ajouter<EspacePdf>(souple);
    doc.ajouterBloc(std::move(pied));
  }
  return doc.produire();
}
}  // namespace

// The sheet whose texts and main dimensions come from the caller: catchphrase size, code side and
// instruction width are all read from q.
QByteArray pdfPageQr(const PageQrSalle& q) {
  const double largeur = FormatPdf::a4(28).largeurUtile();
  std::vector<std::unique_ptr<BlocPdf>> haut, milieu;
  haut.push_back(rapportPdf::barreTitre(q.entreprise, q.succursale, q.titreBande));
  haut.push_back(std::make_unique<EspacePdf>(6));
  if (auto c = blocContact(q.adresse, q.telephone)) haut.push_back(std::move(c));
  milieu.push_back(std::make_unique<TextePdf>(
      q.accroche, StylePdf{q.tailleAccroche, true, false, Qt::black, AlignementPdf::centre}));
  milieu.push_back(std::make_unique<EspacePdf>(18));
  milieu.push_back(std::make_unique<CadreQrPdf>(q.code, q.cote));
  milieu.push_back(std::make_unique<EspacePdf>(16));
  milieu.push_back(texteEtroit(q.consigne, q.largeurConsigne, largeur,
                               StylePdf{12, false, false, QColor(0x61, 0x61, 0x61), AlignementPdf::centre}));
  std::unique_ptr<BlocPdf> pied;
  // An empty foot leaves the pointer null, which pageCentree takes as no foot.
  if (!q.pied.isEmpty())
    pied = std::make_unique<TextePdf>(
        q.pied, StylePdf{9, false, false, QColor(0x75, 0x75, 0x75), AlignementPdf::centre});
  return pageCentree(q.titreBande, std::move(haut), std::move(milieu), std::move(pied));
}

// The caller supplies the payload ready made, normally from payloadQr; nothing here checks that it
// is filled.
QByteArray pdfCarteQr(const EnteteSalle& e, const QString& payload, const QString& nom) {
  const double largeur = FormatPdf::a4(28).largeurUtile();
  std::vector<std::unique_ptr<BlocPdf>> haut, milieu;
  haut.push_back(rapportPdf::barreTitre(e.entreprise, e.libelleSuccursale(),
                                        QStringLiteral("QR personnel de l'abonné")));
  haut.push_back(std::make_unique<EspacePdf>(6));
  if (auto c = blocContact(e.adresse, e.telephone)) haut.push_back(std::move(c));
  milieu.push_back(
      std::make_unique<TextePdf>(nom, StylePdf{24, true, false, Qt::black, AlignementPdf::centre}));
  milieu.push_back(std::make_unique<EspacePdf>(18));
  milieu.push_back(std::make_unique<CadreQrPdf>(payload, 300));
  milieu.push_back(std::make_unique<EspacePdf>(16));
  milieu.push_back(
      texteEtroit(QStringLiteral("À scanner à l'accueil pour enregistrer la présence (modèle A)."), 360,
                  largeur, StylePdf{12, false, false, QColor(0x42, 0x42, 0x42), AlignementPdf::centre}));
  return pageCentree(QStringLiteral("QR personnel de l'abonné"), std::move(haut), std::move(milieu));
}

// Same arrangement as the other QR sheets but with fixed dimensions: an 18-point catchphrase, a
// code of 320 and an instruction at most 380 wide.
QByteArray pdfAfficheQr(const QString& entreprise, const QString& adresse, const QString& telephone,
                        const QString& url, const QString& titreBande, const QString& accroche,
                        const QString& consigne) {
  const double largeur = FormatPdf::a4(28).largeurUtile();
  std::vector<std::unique_ptr<BlocPdf>> haut, milieu;
  haut.push_back(rapportPdf::barreTitre(entreprise, QString(), titreBande));
  haut.push_back(std::make_unique<EspacePdf>(6));
  if (auto c = blocContact(adresse, telephone)) haut.push_back(std::move(c));
  milieu.push_back(
      std::make_unique<TextePdf>(accroche, StylePdf{18, true, false, Qt::black, AlignementPdf::centre}));
  milieu.push_back(std::make_unique<EspacePdf>(18));
  milieu.push_back(std::make_unique<CadreQrPdf>(url, 320));
  milieu.push_back(std::make_unique<EspacePdf>(16));
  milieu.push_back(texteEtroit(consigne, 380, largeur,
                               StylePdf{12, false, false, QColor(0x61, 0x61, 0x61), AlignementPdf::centre}));
  return pageCentree(titreBande, std::move(haut), std::move(milieu));
}

// The active report gives a member at most one row, based on the access date. The other two look
// at each category separately, so one member can fill several rows. Rows keep the order of the
// members, then that of kCategories.
Rapport construireRapport(const QString& cle, const Rows& abonnes, const salleSport::Echeances& echeances,
                          const QDate& aujourdhui) {
  Rapport r;
  const bool actifs = cle == QLatin1String("actifs"), expires = cle == QLatin1String("expires");
  r.titre = actifs    ? QStringLiteral("Abonnés actifs")
            : expires ? QStringLiteral("Abonnements expirés")
                      : QStringLiteral("Expirent dans moins de 3 jours");
  // Every row appended below must have six cells in this order. The fourth and sixth columns
  // change meaning with the report, so a change here has to be made in the matching append too.
  r.entetes = {
      QStringLiteral("#"),         QStringLiteral("Nom"),
      QStringLiteral("Téléphone"), actifs ? QStringLiteral("Profession") : QStringLiteral("Catégorie"),
      QStringLiteral("Échéance"),  expires ? QStringLiteral("Expiré depuis") : QStringLiteral("Restant")};
  // Counts rows kept, not members read, so the printed numbers have no gaps.
  int n = 0;
  for (const Row& a : abonnes) {
    // A member without recorded dates gets an empty table here, and the lookups that follow then
    // return empty strings.
    const QHash<QString, QString> dates = echeances.value(enTexte::champ(a, "iu"));
    const QString nom = enTexte::champ(a, "nom"), tel = enTexte::champ(a, "telephone");
    if (actifs) {
      const QString d = dates.value(QStringLiteral("ACCES"));
      const std::optional<int> j = salleSport::joursRestants(d, aujourdhui);
      // Zero days left still counts as active, so access ending today is listed as "J-0". Without
      // a day count the member is left out.
      if (j && *j >= 0)
        r.lignes.append({QString::number(++n), nom, tel, enTexte::champ(a, "profession"),
                         formatsDate::momentLisible(d), QStringLiteral("J-") + QString::number(*j)});
      continue;
    }
    for (const QString& c : salleSport::kCategories) {
      // A coaching date is considered only for members whose coaching field is exactly "oui"; an
      // old date left on another member is ignored.
      if (c == QLatin1String("COACHING") && enTexte::champ(a, "coaching") != QLatin1String("oui")) continue;
      const QString d = dates.value(c);
      const std::optional<int> j = salleSport::joursRestants(d, aujourdhui);
      if (!j) continue;
      // The day count is negative once the date has passed, so the sign is flipped for display: -5
      // prints "5 j".
      if (expires && *j < 0)
        r.lignes.append({QString::number(++n), nom, tel, documentsSallePdf::libelleCategorie(c),
                         formatsDate::momentLisible(d), QString::number(-*j) + QStringLiteral(" j")});
      // Something ending today belongs here and not with the expired: 0 prints "Ce jour", 2 prints
      // "J-2".
      if (!expires && *j >= 0 && *j <= 3)
        r.lignes.append({QString::number(++n), nom, tel, documentsSallePdf::libelleCategorie(c),
                         formatsDate::momentLisible(d),
                         *j == 0 ? QStringLiteral("Ce jour") : QStringLiteral("J-") + QString::number(*j)});
    }
  }
  return r;
}

// Lays out rows that are already formatted and does no filtering. The date serves only as the
// edition date, and the total is the number of rows, which can exceed the number of members.
QByteArray pdfRapport(const EnteteSalle& e, const Rapport& r, const QDate& aujourdhui) {
  auto doc = rapportPdf::document(r.titre, QStringLiteral("MERUVA par Quovane  •  Page %1/%2"));
  doc->ajouterBloc(rapportPdf::barreTitre(e.entreprise, e.libelleSuccursale(), r.titre));
  doc->ajouterBloc(rapportPdf::infos(
      {{QStringLiteral("Adresse"), e.adresse},
       {QStringLiteral("Téléphone"), e.telephone},
       {QStringLiteral("Édité le"), aujourdhui.toString(formatsDate::kJour)},
       {QStringLiteral("Total"), QString::number(r.lignes.size()) + QStringLiteral(" abonné(s)/ligne(s)")}}));
  QList<rapportPdf::ColonneRapport> colonnes;
  // Column 0 holds the row number and gets 0.4, column 1 the name and gets 2.0; the other four
  // share one value of 1.2. The choice goes by position, so reordering the headers means adjusting
  // it.
  for (int i = 0; i < r.entetes.size(); ++i)
    colonnes.append({r.entetes[i], false, i == 0 ? 0.4 : (i == 1 ? 2.0 : 1.2)});
  doc->ajouterBloc(rapportPdf::tableau(colonnes, r.lignes, 9, 9));
  return doc->produire();
}
}  // namespace documentsSalle
