#include "secteurs/transport/location_operation_page.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/montants.h"
#include "core/taches.h"
#include "secteurs/transport/contrat_form.h"
#include "secteurs/transport/contrat_location.h"
#include "secteurs/transport/elements_transport.h"
#include "secteurs/transport/location_items_donnees.h"
#include "secteurs/transport/preferences_transport.h"
#include "secteurs/transport/transfert_manuel.h"
#include "secteurs/transport/transport_api.h"
#include "ui/anneau.h"
#include "ui/barre_titre.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/liste_responsive.h"
#include "ui/navigateur.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace locationOperationPage {
namespace {

// The board's look, set once on the grid: a style sheet per card made 200 cards slow to build.
const char* const kStyle =
    "QFrame[carte=\"loue\"]{background:#FFF3E0;border:2px solid #EF6C00;border-radius:12px;}"
    "QFrame[carte=\"libre\"]{background:#FFFFFF;border:1px solid #D0D0D0;border-radius:12px;}"
    "QFrame[carte=\"indispo\"]{background:#ECEFF1;border:1px solid #90A4AE;border-radius:12px;}"
    "QFrame[carte]:focus{border:2px solid #1565C0;}"
    "QFrame[carte] QLabel{color:#212121;border:none;background:transparent;}"
    "QFrame[carte] QLabel[tag]{border-radius:6px;padding:2px 6px;font-size:11px;}"
    "QFrame[carte] QLabel[tag=\"categorie\"]{background:#E3F2FD;color:#0D47A1;}"
    "QFrame[carte] QLabel[tag=\"tarif\"],QFrame[carte] "
    "QLabel[tag=\"dispo\"]{background:#E8F5E9;color:#1B5E20;}"
    "QFrame[carte] QLabel[tag=\"indispo\"]{background:#CFD8DC;color:#263238;}"
    "QFrame[carte] QLabel[temps=\"depasse\"]{color:#C62828;font-weight:600;}"
    "QFrame[carte] QLabel[temps=\"reste\"]{color:#2E7D32;font-weight:600;}"
    "QFrame[carte] QFrame[filet]{border:none;background:#FFCC80;max-height:1px;}";

QLabel* etiquetteColoree(const QString& t, const char* tag, QWidget* parent) {
  auto* l = libelle::simple(t, parent);
  l->setProperty("tag", QString::fromLatin1(tag));
  return l;
}

// A card that opens its item when clicked or when Enter is pressed on it.
class CarteItem : public QFrame {
 public:
  explicit CarteItem(std::function<void()> ouvrir) : _ouvrir(std::move(ouvrir)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) _ouvrir();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
      _ouvrir();
    else
      QFrame::keyPressEvent(e);
  }

 private:
  std::function<void()> _ouvrir;
};
}  // namespace
}  // namespace locationOperationPage

LocationOperationPage::LocationOperationPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("LocationOperationPage"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  QFrame* barre = barreTitre(this, QStringLiteral("Opérations"), &droite);
  const auto retour = [this] {
    if (auto* n = Navigateur::de(this)) n->replace(QStringLiteral("LocationItemPage"));
  };
  elementsTransport::dirigerRetour(barre, this, retour);
  QToolButton* menuBouton = boutonMenu(barre, QStringLiteral("menuOperations"));
  auto* menu = new QMenu(menuBouton);
  QAction* importer = menu->addAction(QStringLiteral("Importer"));
  importer->setObjectName(QStringLiteral("Importer"));
  QAction* exporter = menu->addAction(QStringLiteral("Exporter"));
  exporter->setObjectName(QStringLiteral("Exporter"));
  connect(importer, &QAction::triggered, this, [this] {
    lancerTache(
        [](QPointer<QWidget> e) -> QCoro::Task<> {
          if (e) co_await elementsTransport::importer(e, &transfertManuel::kLocContrats);
        }(this),
        QStringLiteral("Importer"));
  });
  connect(exporter, &QAction::triggered, this, [this] {
    lancerTache(
        [](QPointer<QWidget> e) -> QCoro::Task<> {
          if (e) co_await elementsTransport::exporter(e, &transfertManuel::kLocContrats);
        }(this),
        QStringLiteral("Exporter"));
  });
  menuBouton->setMenu(menu);
  menuBouton->setPopupMode(QToolButton::InstantPopup);
  droite->addWidget(menuBouton);
  racine->addWidget(barre);

  _pile = new QStackedWidget(this);
  auto* anneau = new Anneau(28, _pile);
  _pile->addWidget(anneau);
  auto* vide =
      elementsTransport::libelleNomme(QStringLiteral("Aucun article de location"), _pile, "aucunArticle");
  vide->setAlignment(Qt::AlignCenter);
  vide->setProperty("role", "discret");
  _pile->addWidget(vide);
  auto* defile = defilement::zone(_pile);
  defile->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _hote = surface::fond(nullptr, "transparent");
  _hote->setStyleSheet(QString::fromLatin1(locationOperationPage::kStyle));
  auto* lh = disposition::colonne(_hote, {});
  lh->addStretch();
  defile->setWidget(new ListeResponsive(_hote));
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);
  clavier::retour(this, retour);

  _idm = preferencesTransport::lire("idm");
  _idSuc = preferencesTransport::lire("idsuc");
  _enLigne = preferencesTransport::enLigne();
  afficher();
  lancerTache(_initData(), QStringLiteral("Opérations"));
  suiviReception::suivre(this, {QStringLiteral("loc_contrats"), QStringLiteral("loc_items")},
                         [this] { return _loadItems(); });
}

QCoro::Task<> LocationOperationPage::_initData() {
  QPointer<LocationOperationPage> self(this);
  if (!_enLigne) {
    co_await DatabaseService::instance().database();
    if (!self) co_return;
  }
  co_await _loadItems();
}

QCoro::Task<> LocationOperationPage::_loadItems() {
  const int g = ++_generation;
  QPointer<LocationOperationPage> self(this);
  _chargement = true;
  afficher();
  try {
    Rows items = co_await locationItems::charger(_enLigne);
    if (!self || g != _generation) co_return;
    QHash<qint64, Row> contrats;
    try {
      contrats = co_await contratLocation::contratsActifs(_enLigne, _idm, _idSuc);
    } catch (const std::exception& e) {
      qInfo().noquote() << QStringLiteral("Erreur contrat actif: ") + texteErreur(e);
    }
    if (!self || g != _generation) co_return;
    _items = std::move(items);
    _contrats = std::move(contrats);
  } catch (const std::exception& e) {
    if (!self || g != _generation) co_return;
    qInfo().noquote() << QStringLiteral("Erreur chargement items: ") + texteErreur(e);
  }
  _chargement = false;
  afficher();
}

QString LocationOperationPage::_calculerTempsRestant(const Row& contrat, const QString& typeTarif) {
  return contratLocation::tempsRestant(contrat, typeTarif, horloge::maintenant());
}

void LocationOperationPage::afficher() {
  if (_chargement) {
    _pile->setCurrentIndex(0);
    return;
  }
  if (_items.isEmpty()) {
    _pile->setCurrentIndex(1);
    return;
  }
  // Built apart, then shown at once: the page is laid out once for all the cards.
  auto* grille = new QWidget;
  grille->setObjectName(QStringLiteral("grilleArticles"));
  auto* g = new QGridLayout(grille);
  g->setContentsMargins(12, 12, 12, 12);
  g->setSpacing(12);
  for (int i = 0; i < _items.size(); ++i) g->addWidget(carte(_items.at(i)), i / 2, i % 2);
  auto* lh = static_cast<QVBoxLayout*>(_hote->layout());
  if (_grille) delete _grille;
  _grille = grille;
  lh->insertWidget(0, grille);
  _pile->setCurrentIndex(2);
}

QWidget* LocationOperationPage::carte(const Row& item) {
  const bool loue = enTexte::champ(item, "etat") == QLatin1String("LOUE");
  // Any state other than rented or free (MAINTENANCE...) is shown as it is, never as free.
  const QString etatItem = enTexte::champ(item, "etat").trimmed().toUpper();
  const bool indisponible = !loue && !etatItem.isEmpty() && etatItem != QLatin1String("DISPONIBLE");
  auto* c = new locationOperationPage::CarteItem(
      [this, item] { lancerTache(_showContratModal(item), QStringLiteral("Contrat")); });
  c->setObjectName(QStringLiteral("item_") + enTexte::champ(item, "id"));
  c->setAccessibleName(enTexte::champ(item, "designation"));
  c->setProperty("carte", loue ? QStringLiteral("loue")
                               : (indisponible ? QStringLiteral("indispo") : QStringLiteral("libre")));
  // Cards keep their height however few there are; the grid scrolls.
  c->setFixedHeight(190);
  auto* l = disposition::colonne(c, {12, 12, 12, 12}, 6);
  auto* nom = elementsTransport::libelleNomme(enTexte::champ(item, "designation"), c, "designation");
  nom->setWordWrap(true);
  nom->setMaximumHeight(nom->fontMetrics().lineSpacing() * 2 + 4);
  police::gras(nom);
  l->addWidget(nom);
  auto* tags = disposition::ligne(4);
  for (const auto& [colonne, tag] :
       {std::pair{"categorie", "categorie"}, std::pair{"type_tarification", "tarif"}})
    if (!enTexte::champ(item, colonne).isEmpty())
      tags->addWidget(locationOperationPage::etiquetteColoree(enTexte::champ(item, colonne), tag, c));
  tags->addStretch();
  l->addLayout(tags);
  auto* prix = elementsTransport::libelleNomme(
      montants::formatMontant(TransportApi::nombre(item.value(QStringLiteral("prix_unitaire"))),
                              enTexte::champ(item, "devise")),
      c, "prix");
  QFont fp = prix->font();
  fp.setWeight(QFont::DemiBold);
  prix->setFont(fp);
  l->addWidget(prix);
  if (loue) {
    auto* sep = new QFrame(c);
    sep->setFrameShape(QFrame::HLine);
    sep->setProperty("filet", true);
    l->addWidget(sep);
    const QVariant occ = item.value(QStringLiteral("occupant"));
    l->addWidget(elementsTransport::libelleNomme(
        QStringLiteral("👤 ") + (occ.isValid() ? occ.toString() : QStringLiteral("Occupé")), c, "occupant"));
    const qint64 id = qint64(TransportApi::nombre(item.value(QStringLiteral("id"))));
    if (_contrats.contains(id)) {
      const QString t = _calculerTempsRestant(_contrats.value(id), enTexte::champ(item, "type_tarification"));
      auto* temps = elementsTransport::libelleNomme(t, c, "tempsRestant");
      temps->setProperty("temps", t.startsWith(QStringLiteral("Dépassé")) ? "depasse" : "reste");
      l->addWidget(temps);
    }
  } else {
    auto* dispo = indisponible
                      ? locationOperationPage::etiquetteColoree(etatItem, "indispo", c)
                      : locationOperationPage::etiquetteColoree(QStringLiteral("DISPONIBLE"), "dispo", c);
    dispo->setObjectName(QStringLiteral("disponible"));
    police::gras(dispo);
    l->addWidget(dispo, 0, Qt::AlignLeft);
  }
  l->addStretch();
  return c;
}

QCoro::Task<> LocationOperationPage::_showContratModal(Row item) {
  QPointer<LocationOperationPage> self(this);
  const QString etat = enTexte::champ(item, "etat").trimmed().toUpper();
  if (!etat.isEmpty() && etat != QLatin1String("DISPONIBLE") && etat != QLatin1String("LOUE")) {
    elementsTransport::message(this,
                               enTexte::champ(item, "designation") + QStringLiteral(" est en ") + etat +
                                   QStringLiteral(" : il ne peut pas être loué."),
                               elementsTransport::Ton::Refus);
    co_return;
  }
  std::optional<Row> contrat;
  if (enTexte::champ(item, "etat") == QLatin1String("LOUE")) {
    // Looked up afresh: the board's copy may predate a payment made since.
    try {
      const QHash<qint64, Row> actifs = co_await contratLocation::contratsActifs(_enLigne, _idm, _idSuc);
      const qint64 id = qint64(TransportApi::nombre(item.value(QStringLiteral("id"))));
      if (actifs.contains(id)) contrat = actifs.value(id);
    } catch (const std::exception& e) {
      qInfo().noquote() << QStringLiteral("Erreur contrat actif: ") + texteErreur(e);
    }
    if (!self) co_return;
  }
  auto* form = new ContratForm(item, contrat, _idm, _idSuc, this);
  connect(form, &ContratForm::termine, this, [this, form] {
    form->close();
    lancerTache(_loadItems(), QStringLiteral("Opérations"));
  });
  form->ouvrir();
}
