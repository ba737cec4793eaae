/*
 * Shows the sheet of one hotel stay on screen and exports it as an A4 PDF. A load asks the service
 * for the stay's activity, reads the client's identity from the stay's JSON and the firm's
 * details, then rebuilds the cards. The PDF is made from that same loaded state without asking the
 * service again, which is why the toolbar button stays disabled until a first load succeeds.
 * Screen and PDF share the identity rows and the totals lines, so a change to either list shows in
 * both. PDF content is built from small pieces measured once the width is known, which a block
 * then turns into page slices.
 */
#include "secteurs/hotel/hotel_fiche_client_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/taches.h"
#include "documents/fichiers_temporaires.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/pdf_hotel.h"
#include "ui/avis.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/partage.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace hotelFicheClientScreen {
namespace {
// Label given to every task launched from this screen.
const QString kTache = QStringLiteral("Fiche client");
const QColor kBleuFonce(0x0D, 0x47, 0xA1);
const QColor kBleuClair(0xE3, 0xF2, 0xFD);
const QColor kBleuMoyen(0x64, 0xB5, 0xF6);
const QColor kGris(0x75, 0x75, 0x75);
const QColor kGrisLibelle(0x61, 0x61, 0x61);
const QColor kGrisBord(0xBD, 0xBD, 0xBD);

// Keys looked up in the identity JSON, with the label shown for each. The order here is the order
// of the rows on the card and in the PDF. Labels hold accented text and are read as UTF-8; the
// keys are plain ASCII.
const QList<QPair<const char*, const char*>>& identite() {
  static const QList<QPair<const char*, const char*>> t{{"email", "Email"},
                                                        {"adresse", "Adresse / Domicile"},
                                                        {"piece_type", "Pièce d'identité"},
                                                        {"piece_numero", "N° de pièce"},
                                                        {"nationalite", "Nationalité"},
                                                        {"date_naissance", "Date de naissance"},
                                                        {"lieu_naissance", "Lieu de naissance"},
                                                        {"profession", "Profession"},
                                                        {"provenance", "Provenance"},
                                                        {"motif", "Motif du séjour"},
                                                        {"plaque", "Plaque véhicule"},
                                                        {"contact_urgence_nom", "Personne à prévenir"},
                                                        {"contact_urgence_tel", "Tél. à prévenir"},
                                                        {"soc_rccm", "RCCM"},
                                                        {"soc_idnat", "ID Nat. / N° impôt"},
                                                        {"soc_adresse", "Adresse société"},
                                                        {"soc_secteur", "Secteur d'activité"},
                                                        {"rep_nom", "Représentant"},
                                                        {"rep_fonction", "Fonction du représentant"},
                                                        {"rep_piece", "Pièce du représentant"},
                                                        {"rep_tel", "Tél. représentant"}};
  return t;
}

// Keeps what comes before the first "T" of a date and time text. A text without a "T" comes back
// whole, and an empty one stays empty.
QString partieDate(const QString& t) { return t.section(QLatin1Char('T'), 0, 0); }
// One line of the totals, free of any drawing so that a widget and a PDF piece can both be made
// from it. `faible` marks a secondary line: 14 px instead of bold 16 on screen, size 11 instead of
// bold 13 in the PDF.
struct LigneTotal {
  QString libelle;
  QString valeur;
  bool faible = false;
  bool separateur = false;  // a rule, no text
  bool ecart = false;       // a gap before it
};

// The totals lines shared by the screen's card and the PDF's box.
QList<LigneTotal> totaux(const ActiviteSejourHotel& a, const QString& devise) {
  QList<LigneTotal> l;
  // With a single currency the line reads "TOTAL GÉNÉRAL"; from two on, each line names its
  // currency, as amounts in different currencies are not added together.
  const bool uneTotal = a.totalParDevise.size() < 2;
  for (const auto& [d, v] : a.totalParDevise)
    l.append({uneTotal ? QStringLiteral("TOTAL GÉNÉRAL") : QStringLiteral("Total (") + d + QLatin1Char(')'),
              montants::formatMontant(v, d)});
  // Every deduction the balance makes, so that the lines add up to it.
  bool ecart = true;
  // Adds a "- amount" line and puts the gap before the first deduction really added, whichever it
  // is. With nothing paid beforehand but 30 of consumptions settled, the gap falls on the
  // consumptions line.
  const auto deduction = [&](const QString& libelle, double v, const QString& d) {
    // A zero or negative amount gives no line and leaves `ecart` set for the next deduction.
    if (montants::centimes(v) <= 0) return;
    l.append({libelle, QStringLiteral("- ") + montants::formatMontant(v, d), true, false, ecart});
    ecart = false;
  };
  // What went back at check-out is a line of its own: the lines still add up to the balance.
  deduction(QStringLiteral("Déjà payé"), montants::arrondi(a.dejaPaye + a.du.rembourse), devise);
  // The line above shows what was paid before the refund, and this one gives the refund back. With
  // dejaPaye at 80 and rembourse at 20, the lines read "- 100" then "+ 20", a net 80.
  if (montants::centimes(a.du.rembourse) > 0)
    l.append({QStringLiteral("Remboursé au départ"),
              QStringLiteral("+ ") + montants::formatMontant(a.du.rembourse, devise), true});
  for (const auto& [d, v] : a.du.consoRegleesParDevise)
    deduction(QStringLiteral("Consommations réglées (") + d + QLatin1Char(')'), v, d);
  deduction(QStringLiteral("Remise sur facture"), a.du.remiseFactures, devise);
  for (const auto& [d, v] : a.du.payeFacturesParDevise)
    deduction(QStringLiteral("Payé sur facture (") + d + QLatin1Char(')'), v, d);
  // Fourth field true: a rule between the deductions and what remains, with both texts empty.
  l.append({{}, {}, false, true});
  // A stay with no remainder in any currency still gets its closing line, at zero in the sheet's
  // currency.
  if (a.resteParDevise.isEmpty())
    l.append({QStringLiteral("RESTE À PAYER"), montants::formatMontant(0, devise)});
  // Same naming rule as for the totals: the currency is in the label only from two currencies on.
  const bool unReste = a.resteParDevise.size() < 2;
  for (const auto& [d, v] : a.resteParDevise)
    l.append({unReste ? QStringLiteral("RESTE À PAYER") : QStringLiteral("Reste (") + d + QLatin1Char(')'),
              montants::formatMontant(v, d)});
  return l;
}

// ---- PDF blocks ---------------------------------------------------------------------------------

// A piece of a block's content, measured at the block's inner width.
using PiecePdf = std::function<TranchePdf(double largeur)>;
// The text is measured when the block calls the piece with its inner width, and the measured
// result is copied into the drawing closure, so height and drawing come from one layout. `apres`
// is blank space counted in the height and not drawn.
PiecePdf paragraphe(QString t, StylePdf s, double apres = 0) {
  return [t, s, apres](double largeur) {
    const TexteMesurePdf m = mesurerTextePdf(t, s, largeur);
    TranchePdf tr;
    tr.hauteur = m.hauteur + apres;
    tr.dessiner = [m](QPainter& p, double x, double y, double) { m.dessiner(p, x, y); };
    return tr;
  };
}
// Two columns: the label wraps within 146 and the value starts at 150, which leaves a gap of 4. At
// a width of 300 the value gets 150; the floor of 10 keeps its width positive in a very narrow
// block. The taller column sets the height, plus 2 between rows.
PiecePdf pieceLibelleValeur(QString libelle, QString valeur) {
  return [libelle, valeur](double largeur) {
    const TexteMesurePdf l = mesurerTextePdf(libelle, pdfHotel::style(9, false, kGrisLibelle), 146);
    const TexteMesurePdf v = mesurerTextePdf(valeur, pdfHotel::style(9), std::max(10.0, largeur - 150));
    TranchePdf tr;
    tr.hauteur = std::max(l.hauteur, v.hauteur) + 2;
    tr.dessiner = [l, v](QPainter& p, double x, double y, double) {
      l.dessiner(p, x, y);
      v.dessiner(p, x + 150, y);
    };
    return tr;
  };
}
// Label on the left, value on the right.
PiecePdf rangee(QString gauche, QString droite, StylePdf s, double marge) {
  return [gauche, droite, s, marge](double largeur) {
    return pdfHotel::rangee(gauche, s, droite, s, largeur, 0.5, 6, marge);
  };
}
// A thin rule drawn halfway down a strip of the given height, so the blank is equal above and
// below. It needs no measuring and takes its length from the width passed at drawing time.
PiecePdf filet(QColor c, double hauteur) {
  return [c, hauteur](double) {
    TranchePdf tr;
    tr.hauteur = hauteur;
    tr.dessiner = [c, hauteur](QPainter& p, double x, double y, double w) {
      // The painter is shared with the pieces drawn next, so its pen is put back afterwards.
      p.save();
      p.setPen(QPen(c, 0.6));
      p.drawLine(QPointF(x, y + hauteur / 2), QPointF(x + w, y + hauteur / 2));
      p.restore();
    };
    return tr;
  };
}

// A framed block: its pieces, each a slice that keeps the frame's sides, so that a long block runs
// over pages with its frame broken only at the page's edge. `fond` fills it (the totals box).
class Bloc : public BlocPdf {
 public:
  // `marge` is the padding inside the frame, `apres` the blank left below it. Without `fond` the
  // block gets a grey outline instead of a fill.
  Bloc(std::vector<PiecePdf> pieces, double marge, std::optional<QColor> fond, double apres)
      : _pieces(std::move(pieces)), _marge(marge), _fond(fond), _apres(apres) {}
  // Makes one slice per piece, in order. The first slice also carries the top padding and the last
  // one the bottom padding: with a margin of 8 and pieces of 20, 14 and 14, the slices are 28, 14
  // and 22 high.
  DecoupePdf decouper(double largeur) const override {
    DecoupePdf d;
    // Margin and fill are copied to locals so that the drawing closures hold values and do not
    // refer back to this block.
    const double m = _marge;
    const auto fond = _fond;
    const auto cadre = [fond](QPainter& p, const QRectF& r, bool haut, bool bas) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath chemin;
      // On a side that must stay open, the rounded shape is pushed 6 past the slice. That is more
      // than the corner radius of 4, so the clip below cuts off the corners and the horizontal
      // edge and leaves just the vertical sides.
      chemin.addRoundedRect(r.adjusted(0, haut ? 0 : -6, 0, bas ? 0 : 6), 4, 4);
      p.setClipRect(r);
      if (fond) {
        p.fillPath(chemin, *fond);
      } else {
        p.setPen(QPen(kGrisBord, 0.5));
        p.drawPath(chemin);
      }
      p.restore();
    };
    const int n = int(_pieces.size());
    for (int i = 0; i < n; ++i) {
      // Pieces are measured without the side padding; the drawing below gives them the same width,
      // w - 2 * m, so text wraps as it was measured.
      TranchePdf contenu = _pieces[size_t(i)](largeur - 2 * m);
      TranchePdf t;
      // A block of one piece is both first and last, and its frame closes on all four sides.
      const bool premier = i == 0, dernier = i == n - 1;
      const double haut = premier ? m : 0, bas = dernier ? m : 0;
      t.hauteur = contenu.hauteur + haut + bas;
      auto dessin = contenu.dessiner;
      // Captures by copy, because the slice is drawn after this loop has ended and its locals are
      // gone.
      t.dessiner = [=](QPainter& p, double x, double y, double w) {
        cadre(p, QRectF(x, y, w, t.hauteur), premier, dernier);
        // A piece may have a height and no drawing, like the gap in the totals box. The frame is
        // still painted behind it, so the fill has no hole.
        if (dessin) dessin(p, x + m, y + haut, w - 2 * m);
      };
      d.tranches.push_back(std::move(t));
    }
    // The space after the block is a slice of its own, outside the frame; added to the last
    // piece's height it would be framed or filled too.
    if (_apres > 0) {
      TranchePdf e;
      e.hauteur = _apres;
      e.dessiner = [](QPainter&, double, double, double) {};
      d.tranches.push_back(std::move(e));
    }
    return d;
  }

 private:
  std::vector<PiecePdf> _pieces;
  double _marge;
  std::optional<QColor> _fond;
  double _apres;
};

// The header: the firm (logo, name, address, telephone) on the left, the titled box on the right.
class Entete : public BlocPdf {
 public:
  Entete(QByteArray logo, QString nom, QString adresse, QString tel)
      : _logo(std::move(logo)), _nom(std::move(nom)), _adresse(std::move(adresse)), _tel(std::move(tel)) {}
  // Lays out the box first, since its texts fix its width, and gives what is left to the firm's
  // column. The whole header is a single slice, as high as the taller of the two sides.
  DecoupePdf decouper(double largeur) const override {
    const StylePdf sTitre = pdfHotel::style(12, true, Qt::black, AlignementPdf::droite);
    const StylePdf sEdite = pdfHotel::style(8, false, Qt::black, AlignementPdf::droite);
    // The time printed is that of the layout, not that of the last load.
    const QString edite = QStringLiteral("Édité le ") + horloge::maintenant().toString(formatsDate::kMoment);
    // The wider of the two texts sets the inner width, so neither has to wrap.
    const double interieur = std::max(pdfHotel::largeurNaturelle(QStringLiteral("FICHE CLIENT"), sTitre),
                                      pdfHotel::largeurNaturelle(edite, sEdite));
    // 8 of padding on each side. With an inner width of 110 the box is 126 wide, and on a width of
    // 500 the firm's column gets 500 - 126 - 12 = 362.
    const double boite = interieur + 16;
    const double gauche = std::max(10.0, largeur - boite - 12);
    QImage image;
    // Bytes that cannot be decoded leave the image null, and the header is then laid out as if
    // there were no logo.
    if (!_logo.isEmpty()) image.loadFromData(_logo);
    // 42 for the picture and 4 of gap below it; `yg` moves down by the same height when drawing.
    const double hLogo = image.isNull() ? 0 : 46;
    const TexteMesurePdf nom = mesurerTextePdf(_nom.toUpper(), pdfHotel::style(15, true, kBleuFonce), gauche);
    const TexteMesurePdf adresse =
        _adresse.isEmpty() ? TexteMesurePdf{} : mesurerTextePdf(_adresse, pdfHotel::style(9), gauche);
    const TexteMesurePdf tel =
        _tel.isEmpty() ? TexteMesurePdf{}
                       : mesurerTextePdf(QStringLiteral("Tel: ") + _tel, pdfHotel::style(9), gauche);
    const TexteMesurePdf titre = mesurerTextePdf(QStringLiteral("FICHE CLIENT"), sTitre, interieur);
    const TexteMesurePdf quand = mesurerTextePdf(edite, sEdite, interieur);
    const double hGauche = hLogo + nom.hauteur + adresse.hauteur + tel.hauteur;
    // The 2 between the two texts and the 16 of padding must match the offsets used when drawing
    // them. Texts of 14 and 10 give a box of 42.
    const double hBoite = titre.hauteur + 2 + quand.hauteur + 16;
    TranchePdf t;
    t.hauteur = std::max(hGauche, hBoite);
    t.dessiner = [=](QPainter& p, double x, double y, double w) {
      double yg = y;
      if (!image.isNull()) {
        dessinerImageAjusteePdf(p, QRectF(x, y, 42, 42), image, 1);
        yg += hLogo;
      }
      nom.dessiner(p, x, yg);
      yg += nom.hauteur;
      adresse.dessiner(p, x, yg);
      yg += adresse.hauteur;
      tel.dessiner(p, x, yg);
      // Placed from the right edge of the drawing width, so the box stays against the margin
      // whatever the firm's column holds.
      const QRectF r(x + w - boite, y, boite, hBoite);
      QPainterPath chemin;
      chemin.addRoundedRect(r, 4, 4);
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.fillPath(chemin, kBleuClair);
      p.setPen(QPen(kBleuMoyen, 0.8));
      p.drawPath(chemin);
      p.restore();
      // Both texts were measured over the full inner width with right alignment, so one left
      // position is enough for their right edges to line up.
      titre.dessiner(p, r.x() + 8, r.y() + 8);
      quand.dessiner(p, r.x() + 8, r.y() + 8 + titre.hauteur + 2);
    };
    DecoupePdf d;
    d.tranches.push_back(std::move(t));
    return d;
  }

 private:
  QByteArray _logo;
  QString _nom, _adresse, _tel;
};

// ---- screen pieces ------------------------------------------------------------------------------

QWidget* ligneLibelleValeur(const QString& libelle, const QString& valeur, QWidget* parent) {
  // The label column has a fixed width so that values start at the same place on every row and
  // card; the value takes the remaining width.
  auto* w = surface::fond(parent, "transparent", QStringLiteral("ligneKv"));
  auto* l = disposition::ligne(w, {0, 2, 0, 2});
  auto* g = elementsHotel::texte(libelle, "libelleKv", w, "discret");
  g->setFixedWidth(150);
  QFont fg = g->font();
  fg.setPixelSize(13);
  g->setFont(fg);
  auto* v = elementsHotel::texte(valeur, "valeurKv", w);
  QFont fv = v->font();
  fv.setPixelSize(14);
  fv.setWeight(QFont::Medium);
  v->setFont(fv);
  l->addWidget(g, 0, Qt::AlignTop);
  l->addWidget(v, 1);
  return w;
}

// The frame is created without a parent: the caller must add it to a layout, which takes it over.
// The inner column is returned through `colonne` for the caller to fill with rows.
QFrame* carteTitree(const QString& titre, const QString& icone, const char* nom, QVBoxLayout** colonne) {
  auto* c = carte::cadre(nullptr, QString::fromLatin1(nom));
  auto* l = disposition::colonne(c, {14, 10, 14, 12}, 2);
  auto* t = elementsHotel::texte(icone + QStringLiteral("  ") + titre, "titreCarte", c, "sous-titre");
  l->addWidget(t);
  l->addSpacing(4);
  *colonne = l;
  return c;
}
}  // namespace
}  // namespace hotelFicheClientScreen

HotelFicheClientScreen::HotelFicheClientScreen(Row sejour, QWidget* parent)
    : QWidget(parent), _sejour(std::move(sejour)) {
  setObjectName(QStringLiteral("HotelFicheClientScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Fiche client"), &droite, QSize(30, 30)));
  _pdf = bouton::outil(QStringLiteral("PDF"), QStringLiteral("Exporter en PDF (A4)"), this,
                       QStringLiteral("boutonPdf"));
  _pdf->setAccessibleName(_pdf->toolTip());
  _pdf->setAutoRaise(true);
  // The export reads the activity and the firm, which are there once a load has succeeded; _load
  // enables the button at its end.
  _pdf->setEnabled(false);
  connect(_pdf, &QToolButton::clicked, this,
          [this] { lancerTache(_exporterPdf(), hotelFicheClientScreen::kTache); });
  droite->addWidget(_pdf);

  // Must come before the first _load, which uses both the pile and `_contenu`. The callback given
  // here runs the load again.
  _pile = elementsHotel::pileDefilante(this, QStringLiteral("defileFiche"), 24, 10, &_contenu,
                                       [this] { lancerTache(_load(), hotelFicheClientScreen::kTache); });
  racine->addWidget(_pile, 1);
  clavier::retour(this);
  // The task starts running at once, up to its first wait, so every widget it touches has to exist
  // by now.
  lancerTache(_load(), hotelFicheClientScreen::kTache);
  // Gives the _load task back to the follower instead of launching it here, so the follower holds
  // the task it asked for.
  suiviReception::suivre(this,
                         {QStringLiteral("hotel_config"), QStringLiteral("hotel_consommations"),
                          QStringLiteral("hotel_sejours")},
                         [this] { return _load(); });
}

// Any other value, an empty one included, counts as a private person.
bool HotelFicheClientScreen::_estSociete() const {
  return enTexte::champ(_sejour, "client_type") == QLatin1String("societe");
}

// Falls back to "FC" before the first load and for an activity that carries no currency.
QString HotelFicheClientScreen::_devise() const {
  return _activite.devise.isEmpty() ? QStringLiteral("FC") : _activite.devise;
}

// Follows the order of the label table and drops empty values, so the card and the PDF show no
// label without a value. A JSON key missing from the table is not shown.
QList<QPair<QString, QString>> HotelFicheClientScreen::_identiteLignes() const {
  QList<QPair<QString, QString>> r;
  for (const auto& [cle, libelle] : hotelFicheClientScreen::identite()) {
    const QString v = enTexte::valeur(_identite.value(QString::fromLatin1(cle)));
    if (!v.isEmpty()) r.append({QString::fromUtf8(libelle), v});
  }
  return r;
}

QCoro::Task<> HotelFicheClientScreen::_load() {
  // The screen may be closed during the wait below. After it, no member is touched until this
  // pointer has been checked, on the failure path too.
  QPointer<HotelFicheClientScreen> self(this);
  _loading = true;
  _pile->chargement();
  // Received in a local first: when the service fails, the activity and identity of the previous
  // load are left as they were.
  ActiviteSejourHotel activite;
  try {
    activite = co_await _service.activiteSejour(_sejour);
  } catch (const std::exception& e) {
    if (self) _pile->erreur(texteErreur(e));
    co_return;
  }
  if (!self) co_return;
  // Emptied before parsing, so that a reload with missing or unreadable JSON does not keep the
  // former values. Text that does not parse, or whose root is not an object, gives no identity
  // rows.
  _identite.clear();
  if (const QString infos = enTexte::champ(_sejour, "infos_json"); !infos.isEmpty()) {
    const QJsonDocument doc = QJsonDocument::fromJson(infos.toUtf8());
    if (doc.isObject()) _identite = doc.object().toVariantMap();
  }
  // Read again on every load, so the PDF header follows a change to the firm's details.
  _firme = elementsHotel::lireFirmePdf();
  _activite = std::move(activite);
  _loading = false;
  // The cards are built while the loading state is still up, then shown in one go.
  _afficher();
  _pile->contenu();
  _pdf->setEnabled(true);
}

// Rebuilds everything from the loaded state, so it can run after each load without doubling the
// cards. `c` is reused: each call to carteTitree points it at the new card's column, so rows must
// be added before the next card is created.
void HotelFicheClientScreen::_afficher() {
  elementsHotel::vider(_contenu);
  const QString devise = _devise();
  QVBoxLayout* c = nullptr;
  QFrame* client =
      hotelFicheClientScreen::carteTitree(QStringLiteral("Client"), QStringLiteral("👤"), "carteClient", &c);
  c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(QStringLiteral("Nom"),
                                                          enTexte::champ(_sejour, "client_nom"), client));
  c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(
      QStringLiteral("Type"), _estSociete() ? QStringLiteral("Société") : QStringLiteral("Particulier"),
      client));
  if (const QString t = enTexte::champ(_sejour, "client_tel"); !t.isEmpty())
    c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(QStringLiteral("Téléphone"), t, client));
  // The company name needs both conditions: a private person's stay with this field filled does
  // not show it.
  if (const QString so = enTexte::champ(_sejour, "societe"); _estSociete() && !so.isEmpty())
    c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(QStringLiteral("Société"), so, client));
  for (const auto& [l, v] : _identiteLignes())
    c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(l, v, client));
  _contenu->addWidget(client);

  QFrame* sejour = hotelFicheClientScreen::carteTitree(QStringLiteral("Séjour"), QStringLiteral("🛏"),
                                                       "carteSejour", &c);
  // The real departure wins once it is recorded; until then the planned one is shown.
  const QString sortie = enTexte::champ(_sejour, "date_sortie_reelle").isEmpty()
                             ? enTexte::champ(_sejour, "date_sortie_prevue")
                             : enTexte::champ(_sejour, "date_sortie_reelle");
  c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(QStringLiteral("Chambre"),
                                                          enTexte::champ(_sejour, "chambre_numero"), sejour));
  c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(
      QStringLiteral("Entrée"), hotelFicheClientScreen::partieDate(enTexte::champ(_sejour, "date_entree")),
      sejour));
  c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(
      QStringLiteral("Sortie"), hotelFicheClientScreen::partieDate(sortie), sejour));
  c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(QStringLiteral("Nombre de jours"),
                                                          QString::number(_activite.nbJours), sejour));
  // The unit comes from the mode the activity was computed with, and from the stay's own mode when
  // the activity gives none.
  c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(
      QStringLiteral("Durée facturée"),
      libellesCodes::quantiteUnites(_activite.unitesFacturees, _activite.mode.isEmpty()
                                                                   ? enTexte::champ(_sejour, "mode_tarif")
                                                                   : _activite.mode),
      sejour));
  c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(
      QStringLiteral("Mode / tarif"),
      libellesCodes::libelleCode(enTexte::champ(_sejour, "mode_tarif")) + QStringLiteral(" · ") +
          montants::formatMontant(hotelCalculs::nombre(_sejour.value(QStringLiteral("prix_unitaire"))),
                                  devise),
      sejour));
  // Any status other than "cloture" reads as in progress, an empty one included.
  c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(
      QStringLiteral("Statut"),
      enTexte::champ(_sejour, "statut") == QLatin1String("cloture") ? QStringLiteral("Clôturé")
                                                                    : QStringLiteral("En cours"),
      sejour));
  _contenu->addWidget(sejour);

  QFrame* activite = hotelFicheClientScreen::carteTitree(QStringLiteral("Activités & consommations"),
                                                         QStringLiteral("🍽"), "carteActivite", &c);
  c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(
      QStringLiteral("Montant chambre"), montants::formatMontant(_activite.montantChambre, devise),
      activite));
  if (_activite.consommations.isEmpty())
    c->addWidget(elementsHotel::texte(QStringLiteral("Aucune consommation."), "texteAucuneConso", activite,
                                      "discret"));
  for (const Row& k : _activite.consommations) {
    auto* w = surface::fond(activite, "transparent", QStringLiteral("ligneConso"));
    auto* l = disposition::ligne(w, {0, 3, 0, 3});
    auto* g = disposition::colonne(0);
    const QVariant qv = k.value(QStringLiteral("qte"));
    // A missing quantity counts as 1, while a recorded zero stays 0.
    const double qte = qv.isNull() || !qv.isValid() ? 1.0 : hotelCalculs::nombre(qv);
    g->addWidget(elementsHotel::texte(
        enTexte::champ(k, "libelle") + QStringLiteral(" ×") + montants::formatQuantiteFr(qte), "libelleConso",
        w));
    if (const QString quand = HotelService::fmtDateConso(k.value(QStringLiteral("date_conso")));
        !quand.isEmpty())
      g->addWidget(elementsHotel::texte(quand, "dateConso", w, "petit"));
    l->addLayout(g, 1);
    // A consumption without a currency is shown in the sheet's currency.
    const QString dk = enTexte::champ(k, "devise").isEmpty() ? devise : enTexte::champ(k, "devise");
    auto* m = elementsHotel::texte(
        montants::formatMontant(hotelCalculs::nombre(k.value(QStringLiteral("montant"))), dk), "montantConso",
        w);
    // The amount stays on one line; the label column takes the free width and gives way first.
    m->setWordWrap(false);
    l->addWidget(m, 0, Qt::AlignTop);
    c->addWidget(w);
  }
  auto* filet = surface::cadre(activite, "separateur");
  filet->setFrameShape(QFrame::HLine);
  c->addWidget(filet);
  // Without any consumption a single zero total is shown; otherwise there is one total per
  // currency.
  if (_activite.consoParDevise.isEmpty())
    c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(QStringLiteral("Total consommations"),
                                                            montants::formatMontant(0, devise), activite));
  for (const auto& [d, v] : _activite.consoParDevise)
    c->addWidget(hotelFicheClientScreen::ligneLibelleValeur(
        QStringLiteral("Total consommations (") + d + QLatin1Char(')'), montants::formatMontant(v, d),
        activite));
  _contenu->addWidget(activite);

  auto* totaux = new QFrame;
  totaux->setObjectName(QStringLiteral("carteTotaux"));
  totaux->setAttribute(Qt::WA_StyledBackground);
  // The rule targets the object name set above, so the two must change together. It also turns the
  // labels inside white, which they need on the dark background.
  totaux->setStyleSheet(QStringLiteral("QFrame#carteTotaux { background: %1; border-radius: 10px; } "
                                       "QFrame#carteTotaux QLabel { color: white; background: transparent; }")
                            .arg(theme::kBleuMarque.name()));
  auto* lt = disposition::colonne(totaux, {16, 12, 16, 12}, 4);
  // The namespace is required here: the local frame has the same name as the function.
  for (const hotelFicheClientScreen::LigneTotal& t : hotelFicheClientScreen::totaux(_activite, devise)) {
    if (t.separateur) {
      auto* s = new QFrame(totaux);
      s->setFixedHeight(1);
      s->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.5);"));
      lt->addWidget(s);
      continue;
    }
    if (t.ecart) lt->addSpacing(6);
    auto* w = new QWidget(totaux);
    w->setObjectName(QStringLiteral("ligneTotal"));
    auto* l = disposition::ligne(w, {});
    for (const QString& x : {t.libelle, t.valeur}) {
      auto* lab = elementsHotel::texte(x, x == t.libelle ? "libelleTotal" : "valeurTotal", w);
      QFont f = lab->font();
      f.setPixelSize(t.faible ? 14 : 16);
      f.setBold(!t.faible);
      lab->setFont(f);
      if (x == t.valeur) lab->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      l->addWidget(lab, x == t.libelle ? 1 : 0);
    }
    lt->addWidget(w);
  }
  _contenu->addWidget(totaux);
  _contenu->addSpacing(20);
  _generer = bouton::simple(QStringLiteral("📄  Générer la fiche PDF (A4)"), nullptr, "primaire",
                            QStringLiteral("boutonGenererPdf"), 44);
  // The button is made anew at each redraw, so it takes its state from the flag: a redraw during
  // an export gives a disabled button.
  _generer->setEnabled(!_exporting);
  connect(_generer, &QPushButton::clicked, this,
          [this] { lancerTache(_exporterPdf(), hotelFicheClientScreen::kTache); });
  _contenu->addWidget(_generer);
  _contenu->addStretch();
}

// Draws the sheet from the members filled by _load, in the same order as the cards: identity,
// stay, activity, totals. It changes nothing in the screen and leaves errors to its caller.
QByteArray HotelFicheClientScreen::_genererPdf() const {
  const QString devise = _devise();
  DocumentPdf doc(FormatPdf::a4(20));
  doc.setTitre(QStringLiteral("Fiche client"));
  doc.ajouter<hotelFicheClientScreen::Entete>(_firme.logo, _firme.entreprise, _firme.adresse,
                                              _firme.telephone);
  doc.ajouter<EspacePdf>(12);
  // Puts the title in as the first piece, so it sits inside the frame and carries its top padding.
  // The list is taken by value; callers move theirs in.
  const auto bloc = [&doc](const QString& titre, std::vector<hotelFicheClientScreen::PiecePdf> lignes) {
    lignes.insert(lignes.begin(),
                  hotelFicheClientScreen::paragraphe(
                      titre, pdfHotel::style(11, true, hotelFicheClientScreen::kBleuFonce), 4));
    doc.ajouter<hotelFicheClientScreen::Bloc>(std::move(lignes), 8, std::nullopt, 8);
  };
  std::vector<hotelFicheClientScreen::PiecePdf> l;
  l.push_back(hotelFicheClientScreen::pieceLibelleValeur(QStringLiteral("Nom"),
                                                         enTexte::champ(_sejour, "client_nom")));
  l.push_back(hotelFicheClientScreen::pieceLibelleValeur(
      QStringLiteral("Type"), _estSociete() ? QStringLiteral("Société") : QStringLiteral("Particulier")));
  if (const QString t = enTexte::champ(_sejour, "client_tel"); !t.isEmpty())
    l.push_back(hotelFicheClientScreen::pieceLibelleValeur(QStringLiteral("Téléphone"), t));
  if (const QString so = enTexte::champ(_sejour, "societe"); _estSociete() && !so.isEmpty())
    l.push_back(hotelFicheClientScreen::pieceLibelleValeur(QStringLiteral("Société"), so));
  for (const auto& [lib, v] : _identiteLignes())
    l.push_back(hotelFicheClientScreen::pieceLibelleValeur(lib, v));
  bloc(_estSociete() ? QStringLiteral("IDENTITÉ (SOCIÉTÉ)") : QStringLiteral("IDENTITÉ (PARTICULIER)"),
       std::move(l));

  // The vector was moved from just above; clearing it gives a known empty state before it is
  // filled again.
  l.clear();
  const QString sortie = enTexte::champ(_sejour, "date_sortie_reelle").isEmpty()
                             ? enTexte::champ(_sejour, "date_sortie_prevue")
                             : enTexte::champ(_sejour, "date_sortie_reelle");
  l.push_back(hotelFicheClientScreen::pieceLibelleValeur(QStringLiteral("Chambre"),
                                                         enTexte::champ(_sejour, "chambre_numero")));
  l.push_back(hotelFicheClientScreen::pieceLibelleValeur(
      QStringLiteral("Entrée"), hotelFicheClientScreen::partieDate(enTexte::champ(_sejour, "date_entree"))));
  l.push_back(hotelFicheClientScreen::pieceLibelleValeur(QStringLiteral("Sortie"),
                                                         hotelFicheClientScreen::partieDate(sortie)));
  l.push_back(hotelFicheClientScreen::pieceLibelleValeur(QStringLiteral("Nombre de jours"),
                                                         QString::number(_activite.nbJours)));
  l.push_back(hotelFicheClientScreen::pieceLibelleValeur(
      QStringLiteral("Mode / tarif"),
      libellesCodes::libelleCode(enTexte::champ(_sejour, "mode_tarif")) + QStringLiteral(" · ") +
          montants::formatMontant(hotelCalculs::nombre(_sejour.value(QStringLiteral("prix_unitaire"))),
                                  devise)));
  l.push_back(hotelFicheClientScreen::pieceLibelleValeur(
      QStringLiteral("Statut"), enTexte::champ(_sejour, "statut") == QLatin1String("cloture")
                                    ? QStringLiteral("Clôturé")
                                    : QStringLiteral("En cours")));
  bloc(QStringLiteral("SÉJOUR"), std::move(l));

  l.clear();
  l.push_back(hotelFicheClientScreen::pieceLibelleValeur(
      QStringLiteral("Montant chambre"), montants::formatMontant(_activite.montantChambre, devise)));
  if (_activite.consommations.isEmpty())
    l.push_back(hotelFicheClientScreen::paragraphe(QStringLiteral("Aucune consommation."),
                                                   pdfHotel::style(9, false, hotelFicheClientScreen::kGris)));
  for (const Row& k : _activite.consommations) {
    const QVariant qv = k.value(QStringLiteral("qte"));
    // Same rule as on the card: missing means 1, zero stays 0.
    const double qte = qv.isNull() || !qv.isValid() ? 1.0 : hotelCalculs::nombre(qv);
    QString gauche = enTexte::champ(k, "libelle") + QStringLiteral(" x") + montants::formatQuantiteFr(qte);
    // The date goes in brackets after the label, where the card puts it on a second row.
    if (const QString quand = HotelService::fmtDateConso(k.value(QStringLiteral("date_conso")));
        !quand.isEmpty())
      gauche += QStringLiteral("  (") + quand + QLatin1Char(')');
    const QString dk = enTexte::champ(k, "devise").isEmpty() ? devise : enTexte::champ(k, "devise");
    l.push_back(hotelFicheClientScreen::rangee(
        gauche, montants::formatMontant(hotelCalculs::nombre(k.value(QStringLiteral("montant"))), dk),
        pdfHotel::style(9), 1));
  }
  l.push_back(hotelFicheClientScreen::filet(hotelFicheClientScreen::kGrisBord, 6));
  // One row per currency; with no consumption, nothing follows the rule.
  for (const auto& [d, v] : _activite.consoParDevise)
    l.push_back(hotelFicheClientScreen::pieceLibelleValeur(
        QStringLiteral("Total consommations (") + d + QLatin1Char(')'), montants::formatMontant(v, d)));
  bloc(QStringLiteral("ACTIVITÉS & CONSOMMATIONS"), std::move(l));

  std::vector<hotelFicheClientScreen::PiecePdf> t;
  // The same list as the card's, so both show the same amounts in the same order.
  for (const hotelFicheClientScreen::LigneTotal& x : hotelFicheClientScreen::totaux(_activite, devise)) {
    if (x.separateur) {
      t.push_back(hotelFicheClientScreen::filet(Qt::white, 10));
      continue;
    }
    // A piece with a height and no drawing; the block paints its blue fill there all the same.
    if (x.ecart)
      t.push_back([](double) {
        TranchePdf e;
        e.hauteur = 4;
        return e;
      });
    t.push_back(hotelFicheClientScreen::rangee(x.libelle, x.valeur,
                                               pdfHotel::style(x.faible ? 11 : 13, !x.faible, Qt::white), 1));
  }
  // Filled in dark blue, which the white texts and rule above rely on. It is the last block, so no
  // space follows it.
  doc.ajouter<hotelFicheClientScreen::Bloc>(std::move(t), 10, hotelFicheClientScreen::kBleuFonce, 0);
  return doc.produire();
}

// Writes the PDF to a temporary file and offers what to do with it. The flag turns away a second
// request, from either button, until this one has ended.
QCoro::Task<> HotelFicheClientScreen::_exporterPdf() {
  if (_exporting) co_return;
  _exporting = true;
  _pdf->setEnabled(false);
  // This button exists from the first display on, whereas the toolbar one is created with the
  // screen.
  if (_generer) _generer->setEnabled(false);
  try {
    const QByteArray pdf = _genererPdf();
    // The file has to be written before the options are offered, as they are given its path and
    // not the bytes.
    const QString chemin =
        fichiersTemporaires::ecrire(QStringLiteral("fiche_client_"), QStringLiteral(".pdf"), pdf);
    _showPdfOptions(chemin);
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur PDF : ") + texteErreur(e), Avis::kDureeLongueMs, window());
  }
  // Placed after the try block so that a failed export, once reported, also frees the flag and
  // both buttons.
  _exporting = false;
  _pdf->setEnabled(true);
  if (_generer) _generer->setEnabled(true);
  co_return;
}

// Hands the path over both as the generated file and as the first item of what is to be shared,
// with a title naming the firm read at the last load.
void HotelFicheClientScreen::_showPdfOptions(const QString& fichier) {
  elementsHotel::optionsPdfGenere(
      this, fichier, {fichier, QStringLiteral("Fiche client - ") + _firme.entreprise, QString()},
      {QStringLiteral("dialogueFicheGeneree"), QStringLiteral("Fiche générée"), QStringLiteral("fiche_")});
}
