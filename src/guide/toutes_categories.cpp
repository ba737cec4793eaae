/*
 * Builds two list pages of the guide: the categories grouped under their initial with a live
 * filter, and the lessons of one category. Filtering, sorting and grouping all compare names
 * through the same folding to lower case without accents, which is what keeps the groups
 * contiguous. In the category page, typing and palette changes both lead to redessiner, which
 * throws the rows away and builds them again from the stored list and filter. Clicks leave through
 * the callbacks in RappelsGuide, each tested before use.
 */
#include "guide/toutes_categories.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/serveur_client.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/saisie.h"

namespace {

// This string and the next are read in parallel: the letter at one index here is replaced by the
// letter at the same index there. Both hold 27 characters and must stay the same length and order;
// "é" is at index 7, where the other has "e".
const QString kAccentsPlats = QStringLiteral("àâäáãåçéèêëíìîïñóòôöõúùûüýÿ");
const QString kLettresPlates = QStringLiteral("aaaaaaceeeeiiiinooooouuuuyy");

QString nomCategorieGuide(const QJsonObject& c) { return serveur::texte(c.value(QLatin1String("nom"))); }

QScrollArea* defilementGuide(QWidget* parent, QWidget* contenu) {
  auto* zone = defilement::zone(parent);
  zone->setWidget(contenu);
  return zone;
}

}  // namespace

QString _plat(const QString& texte) {
  // Lower case comes first because the table holds only small letters: "Électricité" becomes
  // "électricité", then "electricite".
  QString s = texte.toLower();
  for (QChar& c : s) {
    const int i = int(kAccentsPlats.indexOf(c));
    if (i >= 0) c = kLettresPlates.at(i);
  }
  return s;
}

QList<QJsonObject> categoriesFiltrees(const QList<QJsonObject>& categories, const QString& filtre) {
  // The filter is folded like the names, so " ÉLEC " finds "Électricité". An empty filter is
  // contained in any name and keeps the whole list.
  const QString f = _plat(filtre.trimmed());
  QList<QJsonObject> l;
  for (const QJsonObject& c : categories)
    if (_plat(nomCategorieGuide(c)).contains(f)) l.append(c);
  // Names that fold to the same text keep the order they came in, so the list does not shuffle
  // between two redraws.
  std::stable_sort(l.begin(), l.end(), [](const QJsonObject& a, const QJsonObject& b) {
    return _plat(nomCategorieGuide(a)) < _plat(nomCategorieGuide(b));
  });
  return l;
}

_ToutesCategoriesMeruva::_ToutesCategoriesMeruva(QList<QJsonObject> categories, RappelsGuide rappels,
                                                 QWidget* parent)
    : QWidget(parent), _categories(std::move(categories)), _rappels(std::move(rappels)) {
  setObjectName(QStringLiteral("_ToutesCategoriesMeruva"));
  auto* l = disposition::colonne(this, {}, 0);
  l->addWidget(_barreMeruva(this, QStringLiteral("Toutes les catégories")));
  auto* zoneFiltre = new QWidget(this);
  auto* lf = disposition::colonne(zoneFiltre, {16, 12, 16, 8});
  _champ = saisie::champ(zoneFiltre, QStringLiteral("champFiltreCategories"),
                         QStringLiteral("Chercher une catégorie"));
  _champ->addAction(iconeGuide(IconeGuide::Loupe, couleurDiscreteGuide()), QLineEdit::LeadingPosition);
  _champ->setClearButtonEnabled(true);
  _champ->setMinimumHeight(40);
  lf->addWidget(_champ);
  l->addWidget(zoneFiltre);
  _liste = new QWidget;
  _liste->setObjectName(QStringLiteral("listeCategories"));
  // redessiner casts the layout of _liste to QVBoxLayout, so this one must be in place before its
  // first call.
  new QVBoxLayout(_liste);
  l->addWidget(defilementGuide(this, _liste), 1);
  // A short list reads at a glance; a long one is searched first.
  if (_categories.size() > 12) {
    setFocusProxy(_champ);
    clavier::premierFocus(this, _champ);
  }
  clavier::retour(this);
  connect(_champ, &QLineEdit::textChanged, this, [this](const QString& t) {
    _filtre = t;
    redessiner();
  });
  redessiner();
}

void _ToutesCategoriesMeruva::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Focus goes to the filter on the first display only; coming back to the page later leaves it
  // where it was.
  if (!_premiereFois) return;
  _premiereFois = false;
  if (_categories.size() > 12) _champ->setFocus(Qt::OtherFocusReason);
}

void _ToutesCategoriesMeruva::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  // The rebuild waits for the event loop instead of deleting children while the event is being
  // handled. The flag merges several palette changes in a row into one rebuild, and the timer is
  // dropped if the page is destroyed first.
  if (e->type() != QEvent::PaletteChange || _redessinPrevu) return;
  _redessinPrevu = true;
  QTimer::singleShot(0, this, [this] {
    _redessinPrevu = false;
    redessiner();
  });
}

void _ToutesCategoriesMeruva::redessiner() {
  auto* l = static_cast<QVBoxLayout*>(_liste->layout());
  // takeAt hands over the item but not the widget it wraps, so both are released here; stretches
  // have no widget and go with the item alone.
  while (QLayoutItem* i = l->takeAt(0)) {
    if (QWidget* w = i->widget()) {
      // deleteLater acts only once control is back in the event loop; until then an old row, now
      // outside the layout, would still be drawn over the new ones.
      w->hide();
      w->deleteLater();
    }
    delete i;
  }
  l->setContentsMargins(12, 4, 12, 16);
  l->setSpacing(2);
  const QList<QJsonObject> montrees = categoriesFiltrees(_categories, _filtre);
  if (montrees.isEmpty()) {
    auto* aucune = texteGuide(_liste, QStringLiteral("Aucune catégorie ne porte ce nom."), 15, false, true);
    aucune->setObjectName(QStringLiteral("aucuneCategorie"));
    aucune->setAlignment(Qt::AlignCenter);
    // One part of stretch above and two below put the message about a third of the way down.
    l->addStretch(1);
    l->addWidget(aucune);
    l->addStretch(2);
    return;
  }
  QString lettre;
  bool premiere = true;
  for (const QJsonObject& c : montrees) {
    const QString nom = nomCategorieGuide(c);
    const QString plat = _plat(nom);
    // The initial comes from the folded name, so "Éclairage" and "Escalier" share the heading "E".
    // A category without a name goes under "#", and sorts first because its key is empty.
    const QString initiale = plat.isEmpty() ? QStringLiteral("#") : plat.left(1).toUpper();
    // Comparing with the previous heading is enough because the list is sorted by the same folded
    // names. The first heading also gets a smaller top margin, 4 instead of 12.
    if (premiere || initiale != lettre) {
      auto* en = texteGuide(_liste, initiale, 13, true, true);
      en->setObjectName(QStringLiteral("lettreCategorie"));
      en->setContentsMargins(8, premiere ? 4 : 12, 0, 2);
      l->addWidget(en);
      lettre = initiale;
      premiere = false;
    }
    auto* ligne = new BoutonLigneGuide(_liste);
    ligne->setObjectName(QStringLiteral("ligneCategorie_") + serveur::texte(c.value(QLatin1String("id"))));
    ligne->setAccessibleName(nom);
    auto* h = disposition::ligne(ligne, {10, 10, 12, 10}, 12);
    auto* icone = new QLabel(ligne);
    icone->setPixmap(pixmapGuide(IconeGuide::Dossier, 22, bleuIconeGuide()));
    h->addWidget(icone);
    h->addWidget(texteGuide(ligne, nom, 15), 1);
    // Without a counting callback the row shows 0.
    auto* nombre =
        texteGuide(ligne, QString::number(_rappels.compter ? _rappels.compter(c) : 0), 14, false, true);
    nombre->setObjectName(QStringLiteral("nombreLecons"));
    nombre->setWordWrap(false);
    h->addWidget(nombre);
    // The labels cover most of the row; letting the mouse through makes the whole surface act as
    // the button.
    for (QLabel* lab : ligne->findChildren<QLabel*>()) lab->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The category is captured by copy, since the filtered list ends with this call while the row
    // lives on.
    connect(ligne, &QAbstractButton::clicked, this, [this, c] {
      if (_rappels.surChoix) _rappels.surChoix(c);
    });
    l->addWidget(ligne);
  }
  l->addStretch(1);
}

PageCategorieMeruva::PageCategorieMeruva(const QString& nom, QVariantList lecons, RappelsGuide rappels,
                                         QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("PageCategorieMeruva"));
  auto* l = disposition::colonne(this, {}, 0);
  l->addWidget(_barreMeruva(this, nom));
  clavier::retour(this);
  // The list was received by value, so sorting it in place does not touch the caller's; equal
  // titles keep their order.
  std::stable_sort(lecons.begin(), lecons.end(), [](const QVariant& a, const QVariant& b) {
    return a.toMap().value(QStringLiteral("titre")).toString().toLower() <
           b.toMap().value(QStringLiteral("titre")).toString().toLower();
  });
  auto* liste = new QWidget;
  liste->setObjectName(QStringLiteral("listeLeconsCategorie"));
  auto* ll = disposition::colonne(liste, {12, 12, 12, 16}, 4);
  for (const QVariant& v : lecons) {
    const QVariantMap m = v.toMap();
    const QString id = m.value(QStringLiteral("id")).toString();
    auto* ligne = ligneLeconGuide(liste, id, m.value(QStringLiteral("type")).toString(),
                                  m.value(QStringLiteral("titre")).toString(),
                                  m.value(QStringLiteral("sousTitre")).toString());
    // The callbacks and the id are copied into the handler because the constructor's arguments are
    // gone by the time of a click.
    connect(ligne, &QAbstractButton::clicked, this, [rappels, id] {
      if (rappels.ouvrirLecon) rappels.ouvrirLecon(id);
    });
    ll->addWidget(ligne);
  }
  ll->addStretch(1);
  l->addWidget(defilementGuide(this, liste), 1);
}
