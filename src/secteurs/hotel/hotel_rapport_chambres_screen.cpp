/*
 * Reports the state of every hotel room on screen, as a PDF and as a spreadsheet. A load fills
 * _etats, and the counters, table, cards and both exports are derived from those rows. The chosen
 * chip filters the rows in memory through _vue, which the display and the exports share, while the
 * counts are taken over all the rooms. The table and the cards are both built each time, and the
 * width of the screen decides which of them is visible. Loads are numbered so that a stale answer
 * is dropped, and one busy flag lets a single export run at a time.
 */
#include "secteurs/hotel/hotel_rapport_chambres_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/libelles_codes.h"
#include "core/montants.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "documents/fichiers_temporaires.h"
#include "impression/blocs_pdf.h"
#include "impression/document_pdf.h"
#include "secteurs/hotel/elements_hotel.h"
#include "secteurs/hotel/hotel_calculs.h"
#include "secteurs/hotel/pdf_hotel.h"
#include "tableur/export_excel_ecran.h"
#include "ui/avis.h"
#include "ui/barre_attente.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/partage.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace hotelRapportChambresScreen {
namespace {
const QString kTache = QStringLiteral("État des chambres");
const QColor kBleuFonce(0x0D, 0x47, 0xA1);
constexpr int kLargeurTableau = 820;

// A room with no state the report knows counts as free.
QString libelle(const QString& s) {
  const QString l = libellesCodes::libelleCode(s);
  // libelleCode handing back its own argument is taken as the sign of an unknown code, which then
  // gets the label of a free room.
  return l == s ? libellesCodes::libelleCode(QStringLiteral("libre")) : l;
}
QColor couleur(const QString& s) {
  if (s == QLatin1String("occupee")) return {0xD3, 0x2F, 0x2F};
  if (s == QLatin1String("reservee")) return {0xF5, 0x7C, 0x00};
  if (s == QLatin1String("maintenance")) return {0x75, 0x75, 0x75};
  // Free rooms and unknown states share the green, in step with libelle.
  return {0x38, 0x8E, 0x3C};
}
// dd/MM/yyyy HH:mm, "-" when empty, the text before "T" when it is no date.
QString date(const QString& t) {
  if (t.isEmpty()) return QStringLiteral("-");
  if (const auto d = hotelCalculs::lireDate(t)) return d->toString(formatsDate::kMoment);
  // Without a "T" the whole text comes back, so an unreadable date is still shown as it was
  // stored.
  return t.section(QLatin1Char('T'), 0, 0);
}
QString client(const Row& e) {
  const QString n = enTexte::champ(e, "client_nom");
  // The name decides: without one the result is "-", even when a company is filled in. With both
  // it reads "Name (Company)".
  if (n.isEmpty()) return QStringLiteral("-");
  const QString s = enTexte::champ(e, "societe");
  return s.isEmpty() ? n : n + QStringLiteral(" (") + s + QLatin1Char(')');
}
QString tarif(const Row& e) {
  const double p = hotelCalculs::nombre(e.value(QStringLiteral("prix_unitaire")));
  // Compared in cents, so a price too small to amount to one counts as no price.
  if (montants::centimes(p) <= 0) return QStringLiteral("-");
  return montants::formatMontantDocument(p, enTexte::champ(e, "devise")) + QStringLiteral(" / ") +
         libellesCodes::libelleCode(enTexte::champ(e, "mode_tarif"));
}
QString ouTiret(const QString& t) { return t.isEmpty() ? QStringLiteral("-") : t; }

// The header: the firm on the left, the title, time and branch on the right.
class Entete : public BlocPdf {
 public:
  Entete(QByteArray logo, QString nom, QString adresse, QString tel, QString succursale)
      : _logo(std::move(logo)),
        _nom(std::move(nom)),
        _adresse(std::move(adresse)),
        _tel(std::move(tel)),
        _succ(std::move(succursale)) {}
  // Measures all the texts first, as the height of the slice must be known before drawing, then
  // returns one slice that holds both columns side by side.
  DecoupePdf decouper(double largeur) const override {
    // Leaves a gap of 12 between the columns: a width of 500 gives two columns of 244, the right
    // one starting at 256.
    const double moitie = largeur / 2 - 6;
    QImage image;
    // Bytes that are no readable image leave it null; the header is then laid out as if there were
    // no logo.
    if (!_logo.isEmpty()) image.loadFromData(_logo);
    std::vector<TexteMesurePdf> g, d;
    g.push_back(mesurerTextePdf(_nom.toUpper(), pdfHotel::style(14, true, kBleuFonce), moitie));
    if (!_adresse.isEmpty()) g.push_back(mesurerTextePdf(_adresse, pdfHotel::style(8), moitie));
    if (!_tel.isEmpty())
      g.push_back(mesurerTextePdf(QStringLiteral("Tel: ") + _tel, pdfHotel::style(8), moitie));
    const AlignementPdf dr = AlignementPdf::droite;
    d.push_back(mesurerTextePdf(QStringLiteral("ETAT DES CHAMBRES"), pdfHotel::style(15, true, Qt::black, dr),
                                moitie));
    d.push_back(mesurerTextePdf(
        QStringLiteral("Arrete au ") + horloge::maintenant().toString(formatsDate::kMomentAAscii),
        pdfHotel::style(9, false, Qt::black, dr), moitie));
    if (!_succ.isEmpty())
      d.push_back(mesurerTextePdf(_succ, pdfHotel::style(9, false, Qt::black, dr), moitie));
    // 44 is the 40 of the logo plus 4 of space. The drawing below moves down by the same 44, and
    // the two must change together or the text would leave the measured height.
    double hg = image.isNull() ? 0 : 44, hd = 0;
    for (const auto& t : g) hg += t.hauteur;
    for (const auto& t : d) hd += t.hauteur;
    TranchePdf tr;
    tr.hauteur = std::max(hg, hd);
    // Captures by value, because the drawing runs after this function has returned and its local
    // texts and image are gone.
    tr.dessiner = [=](QPainter& p, double x, double y, double w) {
      double yg = y;
      if (!image.isNull()) {
        dessinerImageAjusteePdf(p, QRectF(x, y, 40, 40), image, 1);
        yg += 44;
      }
      for (const auto& t : g) {
        t.dessiner(p, x, yg);
        yg += t.hauteur;
      }
      double yd = y;
      for (const auto& t : d) {
        // The right column starts one column width before the right edge; its texts are themselves
        // aligned to the right.
        t.dessiner(p, x + w - moitie, yd);
        yd += t.hauteur;
      }
    };
    DecoupePdf r;
    r.tranches.push_back(std::move(tr));
    return r;
  }

 private:
  QByteArray _logo;
  QString _nom, _adresse, _tel, _succ;
};

// The summary band: its items spread across a light grey band.
class Bande : public BlocPdf {
 public:
  explicit Bande(QList<QPair<QString, StylePdf>> items) : _items(std::move(items)) {}
  DecoupePdf decouper(double largeur) const override {
    // 12 is the inner margin, 6 on each side. With a width of 612 and six items each gets 100, of
    // which 96 can hold text. The lower bound of 1 avoids a division by zero on an empty list.
    const double part = (largeur - 12) / std::max<qsizetype>(1, _items.size());
    std::vector<TexteMesurePdf> t;
    double h = 0;
    for (const auto& [texte, style] : _items) {
      t.push_back(mesurerTextePdf(texte, style, part - 4));
      // Items may wrap to different heights; the tallest one sets the height of the slice.
      h = std::max(h, t.back().hauteur);
    }
    TranchePdf tr;
    tr.hauteur = h + 12;
    tr.dessiner = [t, part](QPainter& p, double x, double y, double w) {
      QPainterPath chemin;
      chemin.addRoundedRect(QRectF(x, y, w, t.empty() ? 0 : t.front().hauteur + 12), 3, 3);
      p.fillPath(chemin, QColor(0xEE, 0xEE, 0xEE));
      for (size_t i = 0; i < t.size(); ++i) t[i].dessiner(p, x + 6 + double(i) * part, y + 6);
    };
    DecoupePdf r;
    r.tranches.push_back(std::move(tr));
    return r;
  }

 private:
  QList<QPair<QString, StylePdf>> _items;
};

}  // namespace
}  // namespace hotelRapportChambresScreen

HotelRapportChambresScreen::HotelRapportChambresScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("HotelRapportChambresScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("État des chambres"), &droite, QSize(30, 30)));
  _actualiser = bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), this,
                              QStringLiteral("boutonActualiser"), "icone");
  _actualiser->setAccessibleName(_actualiser->toolTip());
  _actualiser->setAutoRaise(true);
  connect(_actualiser, &QToolButton::clicked, this,
          [this] { lancerTache(_load(), hotelRapportChambresScreen::kTache); });
  droite->addWidget(_actualiser);
  auto* exporter = boutonMenu(this, QStringLiteral("boutonExporter"), QStringLiteral("Exporter"));
  // The button has no action of its own: a click opens the menu at once.
  exporter->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(exporter);
  menu->setObjectName(QStringLiteral("menuExporter"));
  QAction* pdf = menu->addAction(QStringLiteral("Rapport PDF"));
  pdf->setObjectName(QStringLiteral("actionRapportPdf"));
  QAction* excel = menu->addAction(QStringLiteral("Rapport Excel"));
  excel->setObjectName(QStringLiteral("actionRapportExcel"));
  connect(pdf, &QAction::triggered, this,
          [this] { lancerTache(_pdf(), hotelRapportChambresScreen::kTache); });
  connect(excel, &QAction::triggered, this,
          [this] { lancerTache(_excel(), hotelRapportChambresScreen::kTache); });
  exporter->setMenu(menu);
  droite->addWidget(exporter);

  auto* contenu = surface::fond(nullptr, "transparent");
  auto* lc = disposition::colonne(contenu, {12, 8, 12, 12}, 8);
  _barre = barreAttente::creer(contenu, QStringLiteral("barreExport"), 4);
  // Shown only while an export runs.
  _barre->hide();
  lc->addWidget(_barre);
  auto* compteurs = surface::fond(contenu, "transparent");
  _compteurs = disposition::colonne(compteurs, {});
  lc->addWidget(compteurs);
  auto* puces = new QHBoxLayout;
  // The key serves twice: choisirVue stores it for the filter, and the object name "vue_" + key
  // lets _afficher find the chip to tick.
  for (const auto& [cle, libelle] :
       {std::pair{"toutes", "Toutes"}, std::pair{"occupees", "Occupées"}, std::pair{"libres", "Libres"},
        std::pair{"retard", "Départs en retard"}}) {
    auto* b = bouton::simple(QString::fromUtf8(libelle), contenu, "puce",
                             QStringLiteral("vue_") + QString::fromLatin1(cle));
    b->setCheckable(true);
    const QString c = QString::fromLatin1(cle);
    connect(b, &QPushButton::clicked, this, [this, c] { choisirVue(c); });
    puces->addWidget(b);
    _puces << b;
  }
  puces->addStretch();
  lc->addLayout(puces);
  _vide =
      elementsHotel::texte(QStringLiteral("Aucune chambre dans cette vue."), "texteVide", contenu, "discret");
  _vide->setAlignment(Qt::AlignCenter);
  lc->addWidget(_vide, 1);
  // The order in which pages are added matters: the table is page 0 and the cards page 1, as
  // resizeEvent and _afficher expect.
  _vues = new QStackedWidget(contenu);
  _table = new QTableWidget(_vues);
  _table->setObjectName(QStringLiteral("tableChambres"));
  // The nine columns follow the order of the cells built in _afficher, which also picks out
  // columns 0, 3 and 7 by number.
  _table->setColumnCount(9);
  _table->setHorizontalHeaderLabels(
      {QStringLiteral("Chambre"), QStringLiteral("Type"), QStringLiteral("Cap."), QStringLiteral("Statut"),
       QStringLiteral("Client"), QStringLiteral("Téléphone"), QStringLiteral("Entré le"),
       QStringLiteral("Doit sortir le"), QStringLiteral("Tarif")});
  _table->verticalHeader()->hide();
  _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _table->horizontalHeader()->setStretchLastSection(true);
  _vues->addWidget(_table);
  auto* defile = defilement::zone(_vues, QStringLiteral("defileCartes"));
  auto* cartes = surface::fond(nullptr, "transparent");
  _cartes = disposition::colonne(cartes, {0, 0, 0, 12}, 8);
  defile->setWidget(cartes);
  _vues->addWidget(defile);
  lc->addWidget(_vues, 1);
  _pile = new elementsHotel::PileChargement(contenu, this);
  connect(_pile, &elementsHotel::PileChargement::reessayer, this,
          [this] { lancerTache(_load(), hotelRapportChambresScreen::kTache); });
  racine->addWidget(_pile, 1);
  clavier::retour(this);
  // The load is started once the widgets exist, because _load uses _actualiser and _pile before
  // its first wait.
  lancerTache(_load(), hotelRapportChambresScreen::kTache);
  // The report joins rooms, reservations and stays, so all three tables are named here with the
  // reload to run.
  suiviReception::suivre(this,
                         {QStringLiteral("hotel_chambres"), QStringLiteral("hotel_reservations"),
                          QStringLiteral("hotel_sejours")},
                         [this] { return _load(); });
}

void HotelRapportChambresScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Both pages are already filled, so a resize only has to switch between them. During a load the
  // choice is left to _afficher, which makes it again when the rows arrive.
  if (!_loading) _vues->setCurrentIndex(enTableau() ? 0 : 1);
}

bool HotelRapportChambresScreen::enTableau() const {
  // The limit itself counts as wide enough: 820 gives the table, 819 the cards.
  return width() >= hotelRapportChambresScreen::kLargeurTableau;
}

// Only filters the rows already loaded; nothing is asked of the service.
void HotelRapportChambresScreen::choisirVue(const QString& cle) {
  _vueCle = cle;
  _afficher();
}

// Keeps the rows in the order the service gave them. A key that is none of the three tested, such
// as "toutes", lets every row through. "retard" looks at the late flag alone, whatever the state
// of the room.
Rows HotelRapportChambresScreen::_vue() const {
  Rows r;
  for (const Row& e : _etats) {
    const QString s = enTexte::champ(e, "statut");
    if (_vueCle == QLatin1String("occupees") && s != QLatin1String("occupee")) continue;
    if (_vueCle == QLatin1String("libres") && s != QLatin1String("libre")) continue;
    if (_vueCle == QLatin1String("retard") && !e.value(QStringLiteral("retard")).toBool()) continue;
    r << e;
  }
  return r;
}

// Counts over all the rooms and not over the current view, so the figures do not move when another
// chip is chosen. The stored code is compared, not its label.
int HotelRapportChambresScreen::_compte(const QString& statut) const {
  return int(std::count_if(_etats.begin(), _etats.end(),
                           [&](const Row& e) { return enTexte::champ(e, "statut") == statut; }));
}
int HotelRapportChambresScreen::_enRetard() const {
  return int(std::count_if(_etats.begin(), _etats.end(),
                           [](const Row& e) { return e.value(QStringLiteral("retard")).toBool(); }));
}

QCoro::Task<> HotelRapportChambresScreen::_load() {
  // The screen may be destroyed during the wait; self has to be tested before any member is read.
  QPointer<HotelRapportChambresScreen> self(this);
  // Each load takes the next number. If load 4 starts while 3 is waiting, the answer to 3 finds
  // _demande at 4 and leaves without touching the screen; the refresh button is then enabled again
  // by load 4.
  const int demande = ++_demande;
  _loading = true;
  _actualiser->setEnabled(false);
  _pile->chargement();
  // Received in a local variable, so _etats keeps the former rows until the answer is known to be
  // the current one.
  Rows etats;
  try {
    etats = co_await _service.etatChambres();
  } catch (const std::exception& e) {
    // Shown as a failure with "Réessayer": an empty report would read as a hotel without rooms.
    if (!self || demande != _demande) co_return;
    qDebug().noquote() << QStringLiteral("Rapport chambres : ") + texteErreur(e);
    _actualiser->setEnabled(true);
    _pile->erreur(texteErreur(e));
    co_return;
  }
  if (!self || demande != _demande) co_return;
  // The firm and the branch are read again with each load and kept for the header of the PDF.
  _firme = elementsHotel::lireFirmePdf();
  _succursale = preference::nomSuccursale();
  _etats = std::move(etats);
  _loading = false;
  _actualiser->setEnabled(true);
  // The page is filled before _pile shows it, so the previous rows do not appear for a moment.
  // _loading is already false here, which lets resizeEvent switch pages again.
  _afficher();
  _pile->contenu();
}

void HotelRapportChambresScreen::_afficher() {
  // A click toggles a checkable button by itself. Setting every chip from _vueCle keeps exactly
  // the active one ticked, even when it is clicked a second time.
  for (QPushButton* b : _puces) b->setChecked(b->objectName() == QStringLiteral("vue_") + _vueCle);
  // The counters are rebuilt on each call, so the old band has to go first or the bands would pile
  // up.
  elementsHotel::vider(_compteurs);
  auto* bande = surface::fond(nullptr, "transparent");
  auto* lb = disposition::ligne(bande, {});
  const QColor orangeFonce(0xE6, 0x4A, 0x19);
  // "En retard" is not a state beside the three others: a late room is also counted under its own
  // state, so the four figures need not add up to the number of rooms.
  for (const auto& [libelle, n, couleur] :
       {std::tuple{"Occupées", _compte(QStringLiteral("occupee")),
                   hotelRapportChambresScreen::couleur(QStringLiteral("occupee"))},
        std::tuple{"Libres", _compte(QStringLiteral("libre")),
                   hotelRapportChambresScreen::couleur(QStringLiteral("libre"))},
        std::tuple{"Réservées", _compte(QStringLiteral("reservee")),
                   hotelRapportChambresScreen::couleur(QStringLiteral("reservee"))},
        std::tuple{"En retard", _enRetard(), orangeFonce}}) {
    auto* c = new QFrame(bande);
    c->setObjectName(QStringLiteral("compteur"));
    c->setAttribute(Qt::WA_StyledBackground);
    QColor fond = couleur;
    fond.setAlphaF(0.14);
    // An alpha of 36 out of 255 is about 14 %, a pale tint of the colour used for the figure.
    c->setStyleSheet(QStringLiteral("QFrame#compteur { background: rgba(%1,%2,%3,36); border-radius: 10px; }")
                         .arg(fond.red())
                         .arg(fond.green())
                         .arg(fond.blue()));
    auto* l = disposition::colonne(c, {8, 6, 8, 6});
    auto* nombre = elementsHotel::texte(QString::number(n), "nombreCompteur", c);
    QFont f = nombre->font();
    f.setPixelSize(22);
    f.setBold(true);
    nombre->setFont(f);
    nombre->setStyleSheet(QStringLiteral("color: %1;").arg(couleur.name()));
    nombre->setAlignment(Qt::AlignCenter);
    auto* lib = elementsHotel::texte(QString::fromUtf8(libelle), "libelleCompteur", c);
    lib->setAlignment(Qt::AlignCenter);
    l->addWidget(nombre);
    l->addWidget(lib);
    lb->addWidget(c, 1);
  }
  _compteurs->addWidget(bande);

  // One copy of the view feeds the table and the cards, so they list the same rooms in the same
  // order.
  const Rows vue = _vue();
  _vide->setVisible(vue.isEmpty());
  _vues->setVisible(!vue.isEmpty());
  _vues->setCurrentIndex(enTableau() ? 0 : 1);
  _table->setRowCount(int(vue.size()));
  elementsHotel::vider(_cartes);
  for (int i = 0; i < vue.size(); ++i) {
    const Row& e = vue.at(i);
    const QString statut = enTexte::champ(e, "statut");
    const bool retard = e.value(QStringLiteral("retard")).toBool();
    // The order must match the header labels set in the constructor; a column inserted here shifts
    // the numbers tested in the loop below.
    const QStringList cellules{enTexte::champ(e, "numero"),
                               enTexte::champ(e, "type"),
                               enTexte::champ(e, "capacite"),
                               hotelRapportChambresScreen::libelle(statut),
                               hotelRapportChambresScreen::client(e),
                               hotelRapportChambresScreen::ouTiret(enTexte::champ(e, "client_tel")),
                               hotelRapportChambresScreen::date(enTexte::champ(e, "date_entree")),
                               hotelRapportChambresScreen::date(enTexte::champ(e, "date_sortie_prevue")),
                               hotelRapportChambresScreen::tarif(e)};
    for (int c = 0; c < cellules.size(); ++c) {
      auto* it = new QTableWidgetItem(cellules.at(c));
      // The room number is bold in every row, the planned departure only when it is late.
      if (c == 0 || (c == 7 && retard)) {
        police::gras(it);
      }
      if (c == 3) it->setForeground(hotelRapportChambresScreen::couleur(statut));
      // A late departure borrows the red of an occupied room.
      if (c == 7 && retard) it->setForeground(hotelRapportChambresScreen::couleur(QStringLiteral("occupee")));
      // The table takes ownership of the item and deletes the one it replaces.
      _table->setItem(i, c, it);
    }
    auto* carte = carte::cadre(nullptr, QStringLiteral("carteChambre"));
    auto* rangee = disposition::ligne(carte, {14, 10, 14, 10});
    const QColor teinte = hotelRapportChambresScreen::couleur(statut);
    auto* icone = elementsHotel::texte(QStringLiteral("🚪"), "iconeChambre", carte);
    icone->setFixedSize(36, 36);
    icone->setAlignment(Qt::AlignCenter);
    // A radius of 18 on a 36-pixel square makes a disc. The state colour is used twice, faint for
    // the disc and full for the text colour.
    icone->setStyleSheet(QStringLiteral("border-radius: 18px; background: rgba(%1,%2,%3,38); color: %4;")
                             .arg(teinte.red())
                             .arg(teinte.green())
                             .arg(teinte.blue())
                             .arg(teinte.name()));
    rangee->addWidget(icone, 0, Qt::AlignTop);
    auto* l = disposition::colonne(2);
    rangee->addLayout(l, 1);
    auto* titre = elementsHotel::texte(QStringLiteral("Ch. ") + enTexte::champ(e, "numero") +
                                           QStringLiteral("  ·  ") + enTexte::champ(e, "type"),
                                       "titreCarte", carte);
    police::gras(titre);
    l->addWidget(titre);
    auto* etat = elementsHotel::texte(hotelRapportChambresScreen::libelle(statut), "etatCarte", carte);
    etat->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;")
                            .arg(hotelRapportChambresScreen::couleur(statut).name()));
    l->addWidget(etat);
    // The guest and the dates of the stay appear on the card of an occupied room only, whereas the
    // table fills those columns for any row that has them.
    if (statut == QLatin1String("occupee")) {
      l->addWidget(elementsHotel::texte(hotelRapportChambresScreen::client(e), "clientCarte", carte));
      // On a card a missing phone number drops the line, where the table shows "-".
      if (!enTexte::champ(e, "client_tel").isEmpty())
        l->addWidget(elementsHotel::texte(QStringLiteral("Tél. ") + enTexte::champ(e, "client_tel"),
                                          "telCarte", carte));
      l->addWidget(elementsHotel::texte(
          QStringLiteral("Entré le ") + hotelRapportChambresScreen::date(enTexte::champ(e, "date_entree")),
          "entreeCarte", carte));
      auto* sortie =
          elementsHotel::texte(QStringLiteral("Doit sortir le ") +
                                   hotelRapportChambresScreen::date(enTexte::champ(e, "date_sortie_prevue")),
                               "sortieCarte", carte);
      if (retard) sortie->setStyleSheet(QStringLiteral("color: #D32F2F; font-weight: bold;"));
      l->addWidget(sortie);
      if (retard) {
        auto* d = elementsHotel::texte(QStringLiteral("Départ dépassé"), "retardCarte", carte);
        d->setStyleSheet(QStringLiteral("color: #D32F2F; font-weight: bold;"));
        l->addWidget(d);
      }
    }
    // Does not depend on the state: an occupied room can also announce its next reservation.
    if (!enTexte::champ(e, "resa_client").isEmpty()) {
      auto* r = elementsHotel::texte(QStringLiteral("Réservée : ") + enTexte::champ(e, "resa_client") +
                                         QStringLiteral(" dès le ") +
                                         hotelRapportChambresScreen::date(enTexte::champ(e, "resa_debut")),
                                     "resaCarte", carte);
      r->setStyleSheet(QStringLiteral("color: #E65100;"));
      l->addWidget(r);
    }
    _cartes->addWidget(carte);
  }
  // Takes up the space left over, so that a few cards stay at the top instead of spreading out.
  _cartes->addStretch();
  // Done once all the cells are filled, since the widths are computed from their contents.
  _table->resizeColumnsToContents();
}

// Builds the document in memory from the rows already loaded, without asking the service again.
// Blocks are laid out in the order they are added: header, summary, table, then the coming
// reservations if there are some.
QByteArray HotelRapportChambresScreen::_construirePdf() const {
  FormatPdf f = FormatPdf::a4(18);
  // Exchanging the sides turns the page to landscape, which gives the nine columns more room.
  std::swap(f.largeur, f.hauteur);
  DocumentPdf doc(f);
  doc.setTitre(QStringLiteral("Etat des chambres"));
  doc.setPagination(true, QStringLiteral("Page %1 / %2"));
  doc.ajouter<hotelRapportChambresScreen::Entete>(_firme.logo, _firme.entreprise, _firme.adresse,
                                                  _firme.telephone, _succursale);
  doc.ajouter<EspacePdf>(8);
  const QColor rouge = hotelRapportChambresScreen::couleur(QStringLiteral("occupee")),
               vert = hotelRapportChambresScreen::couleur(QStringLiteral("libre")),
               orange = hotelRapportChambresScreen::couleur(QStringLiteral("reservee"));
  // The summary covers the whole hotel while the table below follows the chosen chip: with
  // "retard" active, "Total" still gives the number of all the rooms.
  doc.ajouter<hotelRapportChambresScreen::Bande>(QList<QPair<QString, StylePdf>>{
      {QStringLiteral("Total : ") + QString::number(_etats.size()), pdfHotel::style(9, true)},
      {QStringLiteral("Occupees : ") + QString::number(_compte(QStringLiteral("occupee"))),
       pdfHotel::style(9, true, rouge)},
      {QStringLiteral("Libres : ") + QString::number(_compte(QStringLiteral("libre"))),
       pdfHotel::style(9, true, vert)},
      {QStringLiteral("Reservees : ") + QString::number(_compte(QStringLiteral("reservee"))),
       pdfHotel::style(9, false, orange)},
      {QStringLiteral("Maintenance : ") + QString::number(_compte(QStringLiteral("maintenance"))),
       pdfHotel::style(9)},
      {QStringLiteral("Departs en retard : ") + QString::number(_enRetard()),
       pdfHotel::style(9, true, rouge)}});
  doc.ajouter<EspacePdf>(8);
  // The weights, the titles, the loop bound of 9 and the cells passed to ajouterLigne go together
  // by position; a new column has to be added to all four.
  const double poids[] = {1.1, 1.2, 0.7, 1.3, 2.4, 1.4, 1.7, 1.7, 1.6};
  const char* const titres[] = {"Chambre",   "Type",     "Cap.",           "Statut", "Client",
                                "Telephone", "Entre le", "Doit sortir le", "Tarif"};
  std::vector<ColonnePdf> colonnes;
  for (int i = 0; i < 9; ++i)
    colonnes.push_back({QString::fromLatin1(titres[i]), 0, poids[i], AlignementPdf::gauche});
  // ajouter returns the block held by the document, which is then styled and filled in place.
  auto& table = doc.ajouter<TableauPdf>(colonnes);
  table.styleEntete = pdfHotel::style(8.5, true, Qt::white);
  table.styleCorps = pdfHotel::style(8);
  table.fondEntete = hotelRapportChambresScreen::kBleuFonce;
  table.couleurBordure = QColor(0xBD, 0xBD, 0xBD);
  const Rows vue = _vue();
  for (const Row& e : vue) {
    QString sortie = hotelRapportChambresScreen::date(enTexte::champ(e, "date_sortie_prevue"));
    // Here the delay is written out in words, where the screen shows it by colour and bold type.
    if (e.value(QStringLiteral("retard")).toBool()) sortie += QStringLiteral("  (depasse)");
    table.ajouterLigne({enTexte::champ(e, "numero"), enTexte::champ(e, "type"), enTexte::champ(e, "capacite"),
                        hotelRapportChambresScreen::libelle(enTexte::champ(e, "statut")),
                        hotelRapportChambresScreen::client(e),
                        hotelRapportChambresScreen::ouTiret(enTexte::champ(e, "client_tel")),
                        hotelRapportChambresScreen::date(enTexte::champ(e, "date_entree")), sortie,
                        hotelRapportChambresScreen::tarif(e)});
  }
  // A first pass finds out whether any room in the view has a reservation, so that the heading is
  // not printed above an empty list.
  bool resa = false;
  for (const Row& e : vue) resa = resa || !enTexte::champ(e, "resa_client").isEmpty();
  if (resa) {
    doc.ajouter<EspacePdf>(10);
    doc.ajouter<TextePdf>(QStringLiteral("PROCHAINES RESERVATIONS"),
                          pdfHotel::style(10, true, hotelRapportChambresScreen::kBleuFonce));
    doc.ajouter<EspacePdf>(3);
    for (const Row& e : vue)
      if (!enTexte::champ(e, "resa_client").isEmpty())
        doc.ajouter<TextePdf>(QStringLiteral("Ch. ") + enTexte::champ(e, "numero") + QStringLiteral(" : ") +
                                  enTexte::champ(e, "resa_client") + QStringLiteral(" du ") +
                                  hotelRapportChambresScreen::date(enTexte::champ(e, "resa_debut")) +
                                  QStringLiteral(" au ") +
                                  hotelRapportChambresScreen::date(enTexte::champ(e, "resa_fin")),
                              pdfHotel::style(8.5));
  }
  return doc.produire();
}

// Runs to its end without a wait, so the screen cannot be left half-way through an awaited step. A
// click that comes while either export is busy is ignored.
QCoro::Task<> HotelRapportChambresScreen::_pdf() {
  if (_busy) co_return;
  _busy = true;
  _barre->show();
  try {
    const QByteArray pdf = _construirePdf();
    // The file has to be written first, as the dialog of _optionsPdf works on its path.
    _optionsPdf(
        fichiersTemporaires::ecrire(QStringLiteral("rapport_chambres_"), QStringLiteral(".pdf"), pdf));
  } catch (const std::exception& e) {
    // The failure is reported and not passed on, so the two lines below still run and another
    // export can be started.
    Avis::erreur(QStringLiteral("Erreur PDF : ") + texteErreur(e), Avis::kDureeLongueMs, window());
  }
  _busy = false;
  _barre->hide();
}

// Opens the choices offered for the finished file. The firm's name in the title is the one read by
// the last successful load.
void HotelRapportChambresScreen::_optionsPdf(const QString& fichier) {
  elementsHotel::optionsPdfGenere(
      this, fichier, {fichier, QString(), QStringLiteral("Etat des chambres - ") + _firme.entreprise},
      {QStringLiteral("dialogueRapportGenere"), QStringLiteral("Rapport généré"),
       QStringLiteral("chambres_")});
}

// Returns the header row followed by one row per room of the current view, each with 15 cells in
// the order of the titles. It splits what the PDF joins: company, price, currency and rate mode
// have their own columns, so that they can be sorted or filtered.
QList<QStringList> HotelRapportChambresScreen::lignesExcel() const {
  QList<QStringList> lignes{{QStringLiteral("Chambre"), QStringLiteral("Type"), QStringLiteral("Etage"),
                             QStringLiteral("Capacite"), QStringLiteral("Statut"), QStringLiteral("Client"),
                             QStringLiteral("Telephone"), QStringLiteral("Societe"),
                             QStringLiteral("Entre le"), QStringLiteral("Doit sortir le"),
                             QStringLiteral("Retard"), QStringLiteral("Tarif"), QStringLiteral("Devise"),
                             QStringLiteral("Mode"), QStringLiteral("Prochaine reservation")}};
  for (const Row& e : _vue()) {
    const QString resa = enTexte::champ(e, "resa_client");
    lignes << QStringList{
        enTexte::champ(e, "numero"),
        enTexte::champ(e, "type"),
        enTexte::champ(e, "etage"),
        QString::number(qRound64(hotelCalculs::nombre(e.value(QStringLiteral("capacite"))))),
        hotelRapportChambresScreen::libelle(enTexte::champ(e, "statut")),
        enTexte::champ(e, "client_nom"),
        enTexte::champ(e, "client_tel"),
        enTexte::champ(e, "societe"),
        hotelRapportChambresScreen::date(enTexte::champ(e, "date_entree")),
        hotelRapportChambresScreen::date(enTexte::champ(e, "date_sortie_prevue")),
        e.value(QStringLiteral("retard")).toBool() ? QStringLiteral("OUI") : QString(),
        montants::formatFixe(hotelCalculs::nombre(e.value(QStringLiteral("prix_unitaire")))),
        enTexte::champ(e, "devise"),
        libellesCodes::libelleCode(enTexte::champ(e, "mode_tarif")),
        resa.isEmpty()
            ? QString()
            : resa + QStringLiteral(" (") +
                  hotelRapportChambresScreen::date(enTexte::champ(e, "resa_debut")) + QLatin1Char(')')};
  }
  return lignes;
}

QCoro::Task<> HotelRapportChambresScreen::_excel() {
  // The same flag as for the PDF, so the two exports also exclude each other.
  if (_busy) co_return;
  // Unlike _pdf, this one waits, and the screen may be closed in the meantime.
  QPointer<HotelRapportChambresScreen> self(this);
  _busy = true;
  _barre->show();
  // The time in the name goes down to the minute, which tells apart exports made at different
  // minutes.
  const QString nom =
      QStringLiteral("rapport_chambres_") + horloge::maintenant().toString(formatsDate::kFichierLongMinute);
  // The rows are built before the wait begins, so a reload or another chip chosen during the
  // export does not change what is written.
  co_await ExportExcelEcran::exporter(this, lignesExcel(), nom, QStringLiteral("Chambres"));
  // With the screen gone, _busy and _barre no longer exist and must not be touched.
  if (!self) co_return;
  _busy = false;
  _barre->hide();
}
