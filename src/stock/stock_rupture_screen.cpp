/*
 * Shows the out-of-stock products as cards, one for each row the service returns. The constructor
 * builds a stack of three pages (waiting, empty message, list) and starts the load. A load shows
 * the waiting page, fetches the rows, then hands them to the display step, which picks the page
 * and rebuilds the cards. The same load is also given to the reception tracking for `produits`, so
 * loads can overlap and a request number decides which one may write.
 */
#include "stock/stock_rupture_screen.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "stock/ecran_stock_commun.h"
#include "stock/listes_stock_service.h"
#include "ui/carte.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"

namespace {

std::optional<double> nombreRupture(const QVariant& v) { return lecteurNombre::valeur(v); }

// Price times quantity, 2.5 by 4 giving 10; one unreadable operand gives "-" rather than a false
// zero total.
QString totalRupture(const QVariant& prix, const QVariant& qte) {
  const auto p = nombreRupture(prix);
  const auto q = nombreRupture(qte);
  return p && q ? montants::formatFr(*p * *q) : QStringLiteral("-");
}

// An unreadable price is shown as its stored text, not hidden.
QString prixRupture(const QVariant& prix) {
  const auto p = nombreRupture(prix);
  return p ? montants::formatFr(*p) : StockRuptureScreen::texteValeur(prix);
}

}  // namespace

QString StockRuptureScreen::texteValeur(const QVariant& v) {
  if (!v.isValid() || v.isNull()) return QStringLiteral("-");
  if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
    const double d = v.toDouble();
    // Whole reals below 9.0e15 fit a qint64 exactly, so 5.0 gives "5.0", while 2.5 falls through
    // to the shortest form.
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
      return QString::number(static_cast<qint64>(d)) + QStringLiteral(".0");
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
  }
  return v.toString();
}

StockRuptureScreen::StockRuptureScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StockRuptureScreen"));
  setAutoFillBackground(true);
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(ecranStock::barreTitre(this, QStringLiteral("Produits en rupture de Stock")));
  _pile = new QStackedWidget(this);
  ecranStock::ajouterAttente(_pile);
  auto* vide = libelle::simple(QStringLiteral("Aucun produit en rupture de stock trouvé."), _pile, "discret");
  vide->setObjectName(QStringLiteral("vide"));
  vide->setAlignment(Qt::AlignCenter);
  _pile->addWidget(vide);
  _listeLayout = ecranStock::ajouterListe(_pile, &_liste);
  racine->addWidget(_pile, 1);
  // Started after the pages are built: the load touches the stack at once, and the display step
  // needs the list layout.
  lancerTache(_loadStockRuptureProducts(), QStringLiteral("Produits en rupture"));
  suiviReception::suivre(this, {QStringLiteral("produits")}, [this] { return _loadStockRuptureProducts(); });
}

QCoro::Task<> StockRuptureScreen::_loadStockRuptureProducts() {
  QPointer<StockRuptureScreen> self(this);
  const int demande = ++_demande;
  _chargement = true;
  _pile->setCurrentIndex(0);
  Rows rows;
  try {
    rows = co_await ListesStockService::ruptures();
  } catch (const std::exception& e) {
    // A failed fetch leaves `rows` empty, so the screen shows the empty message and the error goes
    // to the log alone.
    qInfo().noquote() << QStringLiteral("produitenRupture: ") + texteErreur(e);
  }
  // The screen may be gone, or a newer load started, during the wait; `self` is tested first
  // because `_demande` is a member.
  if (!self || demande != _demande) co_return;
  _lignes = rows;
  _chargement = false;
  afficher();
}

void StockRuptureScreen::afficher() {
  ecranStock::viderListe(_listeLayout);
  // Page 1 is the empty message and page 2 the list, in the order the constructor added them.
  _pile->setCurrentIndex(_lignes.isEmpty() ? 1 : 2);
  for (const Row& r : _lignes) {
    auto* c = carte::cadre(_liste);
    auto* l = disposition::ligne(c, {16, 12, 16, 12});
    const auto colonne = [&](const QList<std::pair<QString, bool>>& lignes) {
      auto* v = disposition::colonne(2);
      for (const auto& [t, gras] : lignes) {
        auto* lab = libelle::simple(t, c, gras ? nullptr : "discret");
        if (gras) {
          police::gras(lab);
        }
        v->addWidget(lab);
      }
      l->addLayout(v, 1);
    };
    const QVariant nom = r.value(QStringLiteral("produit"));
    auto* titre = libelle::simple(nom.isNull() ? QStringLiteral("N/A") : nom.toString(), c, "sous-titre");
    titre->setObjectName(QStringLiteral("nom"));
    auto* gauche = disposition::colonne(2);
    gauche->addWidget(titre);
    for (const QString& t : {QStringLiteral("Quantité: ") + texteValeur(r.value(QStringLiteral("qte"))),
                             QStringLiteral("PA: ") + prixRupture(r.value(QStringLiteral("pa")))})
      gauche->addWidget(libelle::simple(t, c, "discret"));
    l->addLayout(gauche, 1);
    colonne({{QStringLiteral("Tot. PA: ") +
                  totalRupture(r.value(QStringLiteral("pa")), r.value(QStringLiteral("qte"))),
              true},
             {QStringLiteral("PV: ") + prixRupture(r.value(QStringLiteral("pv"))), false},
             {QStringLiteral("Tot. PV: ") +
                  totalRupture(r.value(QStringLiteral("pv")), r.value(QStringLiteral("qte"))),
              true}});
    _listeLayout->addWidget(c);
  }
  _listeLayout->addStretch();
}
