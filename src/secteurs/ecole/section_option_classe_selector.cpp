#include "secteurs/ecole/section_option_classe_selector.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/taches.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/suivi_reception.h"
#include "ui/theme.h"

namespace {
// The rows whose parent code is the chosen one (none when nothing is chosen).
Rows enfantsSelecteur(const Rows& lignes, const char* parent, const QString& choisi) {
  Rows r;
  if (choisi.isNull()) return r;
  for (const Row& l : lignes)
    if (enTexte::champ(l, parent) == choisi) r << l;
  return r;
}

bool contientCodeSelecteur(const Rows& lignes, const QString& code) {
  for (const Row& l : lignes)
    if (enTexte::champ(l, "code") == code) return true;
  return false;
}
}  // namespace

SectionOptionClasseSelector::SectionOptionClasseSelector(bool dense, const QString& section,
                                                         const QString& option, const QString& classe,
                                                         QWidget* parent)
    : QWidget(parent), _dense(dense), _initSection(section), _initOption(option), _initClasse(classe) {
  setObjectName(QStringLiteral("sectionOptionClasseSelector"));
  auto* racine = disposition::colonne(this, {});

  _ligneErreur = new QWidget(this);
  auto* ligne = disposition::ligne(_ligneErreur, {});
  _texteErreur = new QLabel(_ligneErreur);
  _texteErreur->setObjectName(QStringLiteral("erreurSelecteur"));
  _texteErreur->setTextFormat(Qt::PlainText);
  _texteErreur->setWordWrap(true);
  _texteErreur->setStyleSheet(QStringLiteral("color: %1; font-size: 12pt;").arg(theme::kRougeErreur.name()));
  auto* reessayer = bouton::outil(QStringLiteral("↻"), QStringLiteral("Réessayer"), _ligneErreur,
                                  QStringLiteral("reessayerSelecteur"));
  reessayer->setAccessibleName(QStringLiteral("Réessayer"));
  connect(reessayer, &QToolButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("SectionOptionClasseSelector")); });
  ligne->addWidget(_texteErreur, 1);
  ligne->addWidget(reessayer);
  racine->addWidget(_ligneErreur);

  _listes = new QWidget(this);
  auto* colonne = disposition::colonne(_listes, {}, 4);
  _barre = barreAttente::creer(_listes, QStringLiteral("chargementSelecteur"), 3);
  colonne->addWidget(_barre);
  _comboSection = liste(QStringLiteral("Section"), QStringLiteral("comboSection"), colonne);
  colonne->addSpacing(_dense ? 8 : 12);
  _comboOption = liste(QStringLiteral("Option"), QStringLiteral("comboOption"), colonne);
  colonne->addSpacing(_dense ? 8 : 12);
  _comboClasse = liste(QStringLiteral("Classe"), QStringLiteral("comboClasse"), colonne);
  racine->addWidget(_listes);
  connect(_comboSection, &QComboBox::activated, this, &SectionOptionClasseSelector::choisirSection);
  connect(_comboOption, &QComboBox::activated, this, &SectionOptionClasseSelector::choisirOption);
  connect(_comboClasse, &QComboBox::activated, this, &SectionOptionClasseSelector::choisirClasse);
  setFocusProxy(_comboSection);
  afficher();
  // Its choices stay; their lists follow what other devices add or rename.
  suiviReception::suivre(
      this, {QStringLiteral("sections"), QStringLiteral("optionsEcole"), QStringLiteral("classes")},
      [this] { return _load(); });
}

QComboBox* SectionOptionClasseSelector::liste(const QString& titre, const QString& nom,
                                              QVBoxLayout* colonne) {
  auto* etiquette = new QLabel(titre, _listes);
  auto* c = new QComboBox(_listes);
  c->setObjectName(nom);
  c->setAccessibleName(titre);
  etiquette->setBuddy(c);
  c->setFocusPolicy(Qt::StrongFocus);  // the wheel changes it only once focused
  c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  c->setMinimumContentsLength(10);
  c->view()->setTextElideMode(Qt::ElideRight);
  if (_dense) c->setMinimumHeight(28);
  // A list that cannot be used yet is filled with the theme's grey surface.
  c->setStyleSheet(
      QStringLiteral("QComboBox:disabled { background: %1; }").arg(theme::fondSecondaire().name()));
  colonne->addWidget(etiquette);
  colonne->addWidget(c);
  return c;
}

void SectionOptionClasseSelector::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (_charge) return;
  _charge = true;
  lancerTache(_load(), QStringLiteral("SectionOptionClasseSelector"));
}

QCoro::Task<> SectionOptionClasseSelector::_load() {
  QPointer<SectionOptionClasseSelector> self(this);
  _chargement = true;
  _erreur = QString();
  afficher();
  // The reads work on a copy: the selector may close while they wait.
  _ecole.refresh();
  EcoleDataService ecole = _ecole;
  try {
    Rows sections = co_await ecole.getSections();
    Rows options = co_await ecole.getOptions();
    Rows classes = co_await ecole.getClasses();
    if (!self) co_return;
    _sections = std::move(sections);
    _options = std::move(options);
    _classes = std::move(classes);
    if (_section.isNull()) preselectionner();
  } catch (const std::exception& e) {
    if (!self) co_return;
    _erreur = texteErreur(e);
  }
  if (!self) co_return;
  _chargement = false;
  afficher();
}

void SectionOptionClasseSelector::preselectionner() {
  if (_initSection.isEmpty() || !contientCodeSelecteur(_sections, _initSection)) return;
  _section = _initSection;
  if (_initOption.isEmpty() ||
      !contientCodeSelecteur(enfantsSelecteur(_options, "section", _section), _initOption))
    return;
  _option = _initOption;
  if (_initClasse.isEmpty() ||
      !contientCodeSelecteur(enfantsSelecteur(_classes, "optiona", _option), _initClasse))
    return;
  _classe = _initClasse;
}

void SectionOptionClasseSelector::remplir(QComboBox* c, const Rows& lignes, const QString& valeur,
                                          bool active) {
  const QSignalBlocker bloque(c);
  c->clear();
  for (const Row& l : lignes) {
    const QString code = enTexte::champ(l, "code");
    const QString nom = enTexte::champ(l, "nom");
    c->addItem(nom.isEmpty() ? code : nom, code);
    c->setItemData(c->count() - 1, nom.isEmpty() ? code : nom, Qt::ToolTipRole);
  }
  c->setEnabled(active);
  c->setPlaceholderText(active ? QStringLiteral("Choisir…") : QStringLiteral("—"));
  // The chosen value shows only when it is one of the entries; otherwise the hint.
  c->setCurrentIndex(valeur.isNull() ? -1 : c->findData(valeur));
}

void SectionOptionClasseSelector::afficher() {
  const bool enErreur = !_erreur.isNull();
  _ligneErreur->setVisible(enErreur);
  _listes->setVisible(!enErreur);
  _texteErreur->setText(QStringLiteral("Erreur chargement : ") + _erreur);
  _barre->setVisible(_chargement);
  remplir(_comboSection, _sections, _section, true);
  remplir(_comboOption, enfantsSelecteur(_options, "section", _section), _option, !_section.isNull());
  remplir(_comboClasse, enfantsSelecteur(_classes, "optiona", _option), _classe, !_option.isNull());
}

void SectionOptionClasseSelector::choisirSection(int index) {
  if (index < 0) return;
  _section = _comboSection->itemData(index).toString();
  _option = QString();
  _classe = QString();
  afficher();
  Q_EMIT selectionChangee(_section, _option, _classe);
}

void SectionOptionClasseSelector::choisirOption(int index) {
  if (index < 0) return;
  _option = _comboOption->itemData(index).toString();
  _classe = QString();
  afficher();
  Q_EMIT selectionChangee(_section, _option, _classe);
}

void SectionOptionClasseSelector::choisirClasse(int index) {
  if (index < 0) return;
  _classe = _comboClasse->itemData(index).toString();
  afficher();
  Q_EMIT selectionChangee(_section, _option, _classe);
}
