/*
 * Shows a searchable, paged list of products as cards that unfold onto their remaining lots, and
 * exports the displayed page as a PDF. _charger reads a page and afficher rebuilds the cards from
 * it; the cards and the PDF both get their lots through _lotsDe, which caches them by barcode.
 * Reads are coroutines that may resume after the screen is gone or after a newer load has started.
 * They therefore hold a QPointer to the screen and test it before touching a member, and page
 * loads also compare their number with _demande.
 */
#include "stock/stock_lots_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "stock/ecran_stock_commun.h"
#include "stock/listes_stock_service.h"
#include "stock/rapports_stock_pdf.h"
#include "stock/stock_service.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/saisie.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {

// -1 is red, 0 to 30 days orange, 31 and more green; a lot without a readable expiry is blue-grey.
QColor couleurLot(const std::optional<int>& j) {
  if (!j) return ecranStock::bleuGris();
  if (*j < 0) return ecranStock::rouge();
  if (*j <= 30) return ecranStock::orange();
  return ecranStock::vert();
}

}  // namespace

// Takes today from horloge, as ecrirePdf does, so both count from the same clock.
std::optional<int> StockLotsScreen::_joursRestants(const QString& texte) {
  return rapportsStock::joursRestants(texte, horloge::maintenant().date());
}

QString StockLotsScreen::_fmt(double x) { return rapportsStock::fmtFr(x); }

// The search field, the stack and the pager must all exist before majPager and the first load,
// which use them.
StockLotsScreen::StockLotsScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StockLotsScreen"));
  setAutoFillBackground(true);
  const auto& p = PreferencesStore::instance();
  _idm = p.texte(QStringLiteral("idm"));
  _idSuc = p.texte(QStringLiteral("idsuc"));
  _succursale = preference::nomSuccursale();
  // Read once here, so a change of the setting takes effect when the screen is next created. A
  // missing setting counts as "non".
  _online = p.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");

  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* actions = nullptr;
  racine->addWidget(ecranStock::barreTitre(this, QStringLiteral("Stock par lots"), _succursale, &actions));
  _boutonPdf = bouton::outil(QStringLiteral("PDF"), QStringLiteral("Exporter la vue en PDF"), this,
                             QStringLiteral("pdf"));
  _boutonPdf->setAutoRaise(true);
  connect(_boutonPdf, &QToolButton::clicked, this,
          [this] { lancerTache(_exporterPdf(), QStringLiteral("Stock par lots")); });
  actions->addWidget(_boutonPdf);
  auto* actualiser =
      bouton::outil(QStringLiteral("⟳"), QStringLiteral("Actualiser"), this, QStringLiteral("actualiser"));
  actualiser->setAutoRaise(true);
  connect(actualiser, &QToolButton::clicked, this, [this] {
    // Without this the rebuilt cards would be filled from the cache and their lots would not be
    // read again. The page and the search text are kept.
    _cacheLots.clear();
    lancerTache(_charger(), QStringLiteral("Stock par lots"));
  });
  actions->addWidget(actualiser);

  auto* corps = disposition::colonne(nullptr, {16, 12, 16, 8}, 8);
  _recherche = saisie::champ(this, QStringLiteral("recherche"),
                             QStringLiteral("Rechercher un produit ou un code-barres..."));
  _recherche->setClearButtonEnabled(true);
  corps->addWidget(_recherche);
  _minuteurRecherche = new QTimer(this);
  _minuteurRecherche->setSingleShot(true);
  connect(_minuteurRecherche, &QTimer::timeout, this, [this] {
    // A new search may have fewer pages than the current one, so it starts again from the first.
    _page = 0;
    lancerTache(_charger(), QStringLiteral("Stock par lots"));
  });
  // Each keystroke restarts the single-shot timer, so a burst of typing leads to one load, after
  // the last key.
  connect(_recherche, &QLineEdit::textChanged, this,
          [this] { _minuteurRecherche->start(horloge::delaiMs(kDelaiRechercheMs)); });

  // The order of insertion matters: _charger and afficher select the pages by number, 0 for the
  // waiting ring, 1 for "Aucun produit" and 2 for the list.
  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);
  auto* vide = new QWidget(_pile);
  auto* lv = new QVBoxLayout(vide);
  lv->addStretch();
  lv->addWidget(libelle::simple(QStringLiteral("📦"), vide, "titre"), 0, Qt::AlignCenter);
  auto* aucun = libelle::simple(QStringLiteral("Aucun produit"), vide, "discret");
  aucun->setObjectName(QStringLiteral("aucunProduit"));
  lv->addWidget(aucun, 0, Qt::AlignCenter);
  lv->addStretch();
  _pile->addWidget(vide);
  auto* defilement = defilement::zone(_pile);
  _liste = surface::fond(defilement, "transparent");
  _listeLayout = disposition::colonne(_liste, {}, 8);
  defilement->setWidget(_liste);
  _pile->addWidget(defilement);
  corps->addWidget(_pile, 1);

  _pager = new QWidget(this);
  auto* lp = disposition::ligne(_pager, {});
  _precedente = bouton::simple(QStringLiteral("‹"), _pager, {}, QStringLiteral("precedente"));
  _precedente->setToolTip(QStringLiteral("Page précédente"));
  _suivante = bouton::simple(QStringLiteral("›"), _pager, {}, QStringLiteral("suivante"));
  _suivante->setToolTip(QStringLiteral("Page suivante"));
  _pageTexte = libelle::simple(QString(), _pager);
  _pageTexte->setObjectName(QStringLiteral("pageTexte"));
  lp->addStretch();
  lp->addWidget(_precedente);
  lp->addWidget(_pageTexte);
  lp->addWidget(_suivante);
  lp->addStretch();
  // The page number is not checked here or in the next button: majPager disables each button at
  // its end of the range, and the pager is hidden while a load runs.
  connect(_precedente, &QPushButton::clicked, this, [this] {
    --_page;
    lancerTache(_charger(), QStringLiteral("Stock par lots"));
  });
  connect(_suivante, &QPushButton::clicked, this, [this] {
    ++_page;
    lancerTache(_charger(), QStringLiteral("Stock par lots"));
  });
  corps->addWidget(_pager);
  racine->addLayout(corps, 1);
  clavier::premierFocus(this, _recherche);
  majPager();
  suiviReception::suivre(this, {QStringLiteral("produits"), QStringLiteral("entre_sorties")},
                         [this] { return _charger(); });
  // A QCoro task runs at once up to its first suspension, so this load already touches the widgets
  // and has to come last.
  lancerTache(_charger(), QStringLiteral("Stock par lots"));
}

// Each load takes a number, and after the wait only the latest may go on. If load 4 answers after
// load 5 has started, 4 differs from _demande and is dropped, leaving the ring and _chargement to
// load 5.
QCoro::Task<> StockLotsScreen::_charger() {
  QPointer<StockLotsScreen> self(this);
  const int demande = ++_demande;
  _chargement = true;
  _pile->setCurrentIndex(0);
  majPager();
  try {
    const auto r = co_await ListesStockService::produits(_page, _recherche->text());
    if (!self || demande != _demande) co_return;
    // A refused answer leaves the previous rows and total in place, and they are displayed again
    // below.
    if (!r.refusee) {
      _lignes = r.rows;
      _total = r.total;
    }
  } catch (const std::exception& e) {
    // The failure of an overtaken load is not reported. For the current one the earlier rows come
    // back under the message.
    if (!self || demande != _demande) co_return;
    BarreMessage::montrer(this, QStringLiteral("Erreur de chargement : ") + texteErreur(e), 4000,
                          theme::kRougeErreur);
  }
  // Must be lowered before afficher, whose call to majPager keeps the pager hidden while a load is
  // running.
  _chargement = false;
  afficher();
}

// The pager is also hidden for a search in online-only mode. _page counts from 0 and the text from
// 1: with _page at 2 of 5 pages it reads "Page 3 / 5", and the next button is enabled because 2 <
// 4.
void StockLotsScreen::majPager() {
  const bool rechercheEnLigne = _online && !_recherche->text().trimmed().isEmpty();
  _pager->setVisible(!_chargement && nombrePages() > 1 && !rechercheEnLigne);
  _precedente->setEnabled(_page >= 1);
  _suivante->setEnabled(_page < nombrePages() - 1);
  _pageTexte->setText(QStringLiteral("Page ") + QString::number(_page + 1) + QStringLiteral(" / ") +
                      QString::number(nombrePages()) + QStringLiteral("  —  ") + QString::number(_total) +
                      QStringLiteral(" produits"));
}

void StockLotsScreen::afficher() {
  // takeAt hands over the layout item, which has to be deleted here, but not its widget. The
  // widget is hidden at once because deleteLater leaves it alive until the event loop runs. The
  // final stretch has no widget, hence the test.
  while (QLayoutItem* it = _listeLayout->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete it;
  }
  // These pointers lead to the cards just discarded. They must go before carte() registers the new
  // ones, so that a late answer cannot fill a zone about to be deleted.
  _zonesLots.clear();
  _pile->setCurrentIndex(_lignes.isEmpty() ? 1 : 2);
  for (const Row& r : _lignes) _listeLayout->addWidget(carte(r));
  _listeLayout->addStretch();
  majPager();
}

// Builds a card whose header is a checkable button that shows or hides the lots. The lots are
// requested when the card is built, not when it is unfolded.
QWidget* StockLotsScreen::carte(const Row& produit) {
  const QString bc = produit.value(QStringLiteral("barcode")).toString();
  auto* c = carte::cadre(_liste, QStringLiteral("produit_") + bc);
  auto* l = disposition::colonne(c, {14, 8, 14, 8});
  auto* entete = new QPushButton(c);
  entete->setObjectName(QStringLiteral("deplier"));
  entete->setFlat(true);
  entete->setCheckable(true);
  entete->setCursor(Qt::PointingHandCursor);
  auto* le = disposition::ligne(entete, {});
  auto* textes = disposition::colonne(0);
  auto* titre = libelle::simple(produit.value(QStringLiteral("produit")).toString(), entete);
  police::gras(titre);
  textes->addWidget(titre);
  textes->addWidget(libelle::simple(bc, entete, "discret"));
  le->addLayout(textes, 1);
  const double qte = lecteurNombre::valeur(produit.value(QStringLiteral("qte"))).value_or(0);
  auto* puce = new TexteColore(_fmt(qte), entete);
  puce->setObjectName(QStringLiteral("stock"));
  police::gras(puce);
  puce->setCouleur(qte > 0 ? &ecranStock::vert : &ecranStock::rouge);
  le->addWidget(puce);
  le->addWidget(libelle::simple(QStringLiteral("▾"), entete, "discret"));
  // A QPushButton computes its size from its own text and icon and ignores a layout placed inside
  // it, so without this height the two lines could be clipped.
  entete->setMinimumHeight(44);
  l->addWidget(entete);
  auto* zone = new QWidget(c);
  zone->setObjectName(QStringLiteral("lots"));
  // The layout installs itself on the zone. remplirLots casts zone->layout() to QVBoxLayout
  // without a check, so it must exist before that call and keep this type.
  new QVBoxLayout(zone);
  zone->setVisible(false);
  l->addWidget(zone);
  connect(entete, &QPushButton::toggled, zone, &QWidget::setVisible);
  // Registered before the read starts, because the coroutine finds the zone by its barcode when
  // the lots arrive.
  _zonesLots.insert(bc, zone);
  remplirLots(zone, bc);
  // A card rebuilt while its lots are still being read starts no second read: the running one will
  // look up the barcode and find the new card's zone.
  if (!bc.isEmpty() && !_cacheLots.contains(bc) && !_lotsEnCours.contains(bc)) {
    QPointer<StockLotsScreen> self(this);
    // The lambda captures nothing, since captures would die with the lambda object at the end of
    // this block. Parameters passed by value are kept in the coroutine until it ends.
    auto recherche = [](QPointer<StockLotsScreen> ecran, Row p, QString code) -> QCoro::Task<> {
      co_await ecran->_lotsDe(p);
      // The zone is looked up again after the wait, as afficher may have replaced the card or
      // moved to a page without this product.
      if (ecran && ecran->_zonesLots.contains(code)) ecran->remplirLots(ecran->_zonesLots.value(code), code);
    };
    lancerTache(recherche(self, produit, bc), QStringLiteral("Lots d'un produit"));
  }
  return c;
}

// Runs once when the card is built and again when its lots arrive, so it first empties the zone.
// It then shows a ring, "Aucun lot restant" or one row per lot.
void StockLotsScreen::remplirLots(QWidget* zone, const QString& barcode) {
  auto* l = static_cast<QVBoxLayout*>(zone->layout());
  while (QLayoutItem* it = l->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete it;
  }
  // No read is started for an empty barcode, so a ring would turn forever; such a product goes
  // straight to "Aucun lot restant".
  if (!barcode.isEmpty() && !_cacheLots.contains(barcode)) {
    l->addWidget(new Anneau(18, zone), 0, Qt::AlignLeft);
    return;
  }
  const Rows lots = _cacheLots.value(barcode);
  if (lots.isEmpty()) {
    auto* t = libelle::simple(QStringLiteral("Aucun lot restant"), zone, "discret");
    t->setObjectName(QStringLiteral("aucunLot"));
    l->addWidget(t);
    return;
  }
  for (const Row& lot : lots) {
    const QString numero = lot.value(QStringLiteral("numero_lot")).toString();
    const QString exp = lot.value(QStringLiteral("date_expiration")).toString();
    const auto j = _joursRestants(exp);
    // Captured by value because `j` ends with this turn of the loop. The icon, the expiry and the
    // balance share it, so a lot's row has one colour.
    const auto couleur = [j] { return couleurLot(j); };
    auto* ligne = new QWidget(zone);
    auto* lh = disposition::ligne(ligne, {4, 2, 4, 2});
    auto* icone = new TexteColore(numero.isEmpty() ? QStringLiteral("▣") : QStringLiteral("#"), ligne);
    icone->setCouleur(couleur);
    icone->setFixedWidth(18);
    lh->addWidget(icone);
    auto* textes = disposition::colonne(0);
    textes->addWidget(libelle::simple(
        numero.isEmpty() ? QStringLiteral("Sans lot") : QStringLiteral("Lot ") + numero, ligne));
    // -3 gives "Expiré le ... (3 j)" and 0 gives "0 j restants". An expiry that cannot be read as
    // a date is shown as stored, without days, and an empty one gets no line.
    if (!exp.isEmpty()) {
      QString t;
      if (!j)
        t = QStringLiteral("Exp. ") + exp;
      else if (*j < 0)
        t = QStringLiteral("Expiré le ") + exp + QStringLiteral(" (") + QString::number(-*j) +
            QStringLiteral(" j)");
      else
        t = QStringLiteral("Exp. ") + exp + QStringLiteral(" — ") + QString::number(*j) +
            QStringLiteral(" j restants");
      auto* second = new TexteColore(t, ligne);
      second->setObjectName(QStringLiteral("expiration"));
      second->setCouleur(couleur);
      textes->addWidget(second);
    }
    lh->addLayout(textes, 1);
    auto* solde =
        new TexteColore(_fmt(lecteurNombre::valeur(lot.value(QStringLiteral("restant"))).value_or(0)), ligne);
    solde->setCouleur(couleur);
    police::gras(solde);
    lh->addWidget(solde);
    l->addWidget(ligne);
  }
}

// The product is taken by value: the caller's row may belong to a list that is replaced while this
// coroutine waits.
QCoro::Task<Rows> StockLotsScreen::_lotsDe(Row produit) {
  const QString bc = produit.value(QStringLiteral("barcode")).toString();
  if (bc.isEmpty()) co_return Rows();
  if (_cacheLots.contains(bc)) co_return _cacheLots.value(bc);
  QPointer<StockLotsScreen> self(this);
  // Marks the barcode as being read, for the test in carte().
  _lotsEnCours.insert(bc);
  Rows lots;
  try {
    lots = co_await ListesStockService::lots(produit);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("lots ") + bc + QStringLiteral(": ") + texteErreur(e);
  }
  // Once the screen is gone only the local result may be used, not the cache or the set.
  if (!self) co_return lots;
  // Reached after a failed read too, since the exception is caught above, so the barcode does not
  // stay marked.
  _lotsEnCours.remove(bc);
  _cacheLots.insert(bc, lots);
  co_return lots;
}

// Returns the path of the written file, or throws; _exporterPdf turns the exception into a
// message.
QCoro::Task<QString> StockLotsScreen::ecrirePdf() {
  QPointer<StockLotsScreen> self(this);
  rapportsStock::RapportLots rapport;
  rapport.succursale = _succursale;
  rapport.genereLe = horloge::maintenant();
  // Taken from the same instant as the heading, so the days left agree with the printed date even
  // if the export runs past midnight.
  rapport.aujourdhui = rapport.genereLe.date();
  // A load can replace _lignes during the waits below, which would invalidate the loop's
  // iterators, so it walks a copy.
  const Rows lignes = _lignes;
  for (const Row& r : lignes) {
    // The products are read one after the other, and those already in the cache answer without a
    // new read.
    const Rows lots = co_await _lotsDe(r);
    // There is no path to return once the screen is closed. The caller's catch sees the same
    // closed screen and ends without a message.
    if (!self) throw ErreurMeruva(QStringLiteral("écran fermé"));
    rapportsStock::ProduitLots p{r.value(QStringLiteral("produit")).toString(),
                                 r.value(QStringLiteral("barcode")).toString(),
                                 lecteurNombre::valeur(r.value(QStringLiteral("qte"))).value_or(0),
                                 {}};
    for (const Row& l : lots)
      p.lots.append({l.value(QStringLiteral("numero_lot")).toString(),
                     l.value(QStringLiteral("date_expiration")).toString(),
                     lecteurNombre::valeur(l.value(QStringLiteral("restant"))).value_or(0)});
    rapport.produits.append(p);
  }
  const QByteArray pdf = rapportsStock::stockLots(rapport);
  const QString chemin = copieTravail::ecrireSous(pdf, QStringLiteral("stock_lots.pdf"));
  // An empty path means that the file could not be written.
  if (chemin.isEmpty()) throw ErreurMeruva(copieTravail::texteEchec());
  co_return chemin;
}

// The flag and the disabled button prevent a second export until optionsPdf has finished as well.
// With no rows displayed nothing is exported.
QCoro::Task<> StockLotsScreen::_exporterPdf() {
  if (_export || _lignes.isEmpty()) co_return;
  QPointer<StockLotsScreen> self(this);
  _export = true;
  _boutonPdf->setEnabled(false);
  try {
    const QString fichier = co_await ecrirePdf();
    if (!self) co_return;
    co_await ecranStock::optionsPdf(this, fichier, QStringLiteral("stock_lots"));
  } catch (const std::exception& e) {
    if (!self) co_return;
    BarreMessage::montrer(this, QStringLiteral("Erreur PDF: ") + texteErreur(e), 4000, theme::kRougeErreur);
  }
  // The screen may also have closed during optionsPdf. Success and failure both come through here,
  // so the button is enabled again in either case.
  if (!self) co_return;
  _export = false;
  _boutonPdf->setEnabled(true);
}
