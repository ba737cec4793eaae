/*
 * A text field that proposes known clients below it as the user types. Each edit filters the
 * client list into _suggestions and rebuilds the visible list in the same order, so a row's
 * position in one is its index in the other; choisir relies on this. A choice writes the client
 * into the field, closes the list and emits clientChoisi, with _choixEnCours raised meanwhile so
 * that the list does not open again.
 */
#include "secteurs/hotel/hotel_client_autocomplete.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/en_texte.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/surface.h"

namespace hotelClientAutocomplete {
namespace {
QWidget* entree(const Row& c, QWidget* parent) {
  auto* w = surface::fond(parent, "transparent");
  auto* l = disposition::ligne(w, {8, 4, 8, 4});
  auto* icone = new QLabel(QStringLiteral("👤"), w);
  icone->setFixedWidth(24);
  l->addWidget(icone);
  auto* textes = disposition::colonne(0);
  auto* nom = libelle::simple(enTexte::champ(c, "nom"), w, {}, QStringLiteral("nomSuggestion"));
  police::gras(nom);
  textes->addWidget(nom);
  // Only the details that are filled in are joined, so no stray separator appears; with neither,
  // the second line is not created at all.
  QStringList details;
  for (const char* champ : {"tel", "societe"})
    if (const QString t = enTexte::champ(c, champ); !t.isEmpty()) details << t;
  if (!details.isEmpty()) {
    auto* sous = libelle::simple(details.join(QStringLiteral(" · ")), w, "discret",
                                 QStringLiteral("detailSuggestion"));
    textes->addWidget(sous);
  }
  l->addLayout(textes, 1);
  return w;
}
}  // namespace
}  // namespace hotelClientAutocomplete

HotelClientAutocomplete::HotelClientAutocomplete(Rows clients, const QString& libelle, QWidget* parent)
    : QWidget(parent), _clients(std::move(clients)) {
  setObjectName(QStringLiteral("HotelClientAutocomplete"));
  setProperty("role", "transparent");
  auto* l = disposition::colonne(this, {}, 3);
  auto* lab = new QLabel(libelle, this);
  lab->setProperty("role", "discret");
  l->addWidget(lab);
  _champ = new QLineEdit(this);
  _champ->setObjectName(QStringLiteral("champNomClient"));
  lab->setBuddy(_champ);
  l->addWidget(_champ);
  _liste = new QListWidget(this);
  _liste->setObjectName(QStringLiteral("listeSuggestions"));
  _liste->setMaximumSize(kLargeurMax, kHauteurMax);
  _liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _liste->hide();
  l->addWidget(_liste);
  // textEdited fires for the user's typing but not for setText, so texteModifie is not emitted
  // when setTexte or choisir fills the field.
  connect(_champ, &QLineEdit::textEdited, this, [this](const QString& t) {
    Q_EMIT texteModifie(t);
    _proposer();
  });
  connect(_liste, &QListWidget::itemClicked, this, [this](QListWidgetItem* i) { choisir(_liste->row(i)); });
  // Activation lets the keyboard choose the current row, which the Down key reaches through
  // eventFilter.
  connect(_liste, &QListWidget::itemActivated, this, [this](QListWidgetItem* i) { choisir(_liste->row(i)); });
  _champ->installEventFilter(this);
}

QString HotelClientAutocomplete::texte() const { return _champ->text(); }

void HotelClientAutocomplete::setTexte(const QString& texte) {
  // An owner that writes back the text it has just received stops here, without rebuilding the
  // list.
  if (_champ->text() == texte) return;
  _champ->setText(texte);
  if (!_choixEnCours) _proposer();
}

// Keeps the order of `clients` and ignores case: "mar" finds "Martin", and part of a phone number
// works too. Blank text proposes nobody rather than everybody.
Rows HotelClientAutocomplete::filtrer(const Rows& clients, const QString& texte) {
  const QString q = texte.trimmed().toLower();
  Rows r;
  if (q.isEmpty()) return r;
  for (const Row& c : clients)
    if (enTexte::champ(c, "nom").toLower().contains(q) || enTexte::champ(c, "tel").toLower().contains(q))
      r << c;
  return r;
}

QString HotelClientAutocomplete::affichage(const Row& c) {
  const QString tel = enTexte::champ(c, "tel");
  return tel.isEmpty() ? enTexte::champ(c, "nom") : enTexte::champ(c, "nom") + QStringLiteral(" — ") + tel;
}

void HotelClientAutocomplete::_proposer() {
  _suggestions = filtrer(_clients, _champ->text());
  _liste->clear();
  for (const Row& c : _suggestions) {
    auto* item = new QListWidgetItem(_liste);
    item->setData(Qt::AccessibleTextRole, affichage(c));
    QWidget* w = hotelClientAutocomplete::entree(c, _liste);
    // The list does not size a row from its widget, so the height has to be given to the item.
    item->setSizeHint(w->sizeHint());
    _liste->setItemWidget(item, w);
  }
  _liste->setVisible(!_suggestions.isEmpty());
  if (!_suggestions.isEmpty()) {
    // Frame plus rows, up to kHauteurMax, beyond which the list scrolls: three rows of 40 with a
    // frame of 1 ask for 122.
    int h = 2 * _liste->frameWidth();
    for (int i = 0; i < _liste->count(); ++i) h += _liste->item(i)->sizeHint().height();
    _liste->setFixedHeight(std::min(h, kHauteurMax));
  }
}

void HotelClientAutocomplete::choisir(int rang) {
  if (rang < 0 || rang >= _suggestions.size()) return;
  // A copy, because _suggestions is cleared before the client is emitted.
  const Row c = _suggestions.at(rang);
  _choixEnCours = true;
  _champ->setText(affichage(c));
  _suggestions.clear();
  _liste->clear();
  _liste->hide();
  Q_EMIT clientChoisi(c);
  // Lowered only after the signal: a receiver may call setTexte, for instance with the name alone,
  // and that must not bring the suggestions back.
  _choixEnCours = false;
  _champ->setFocus();
}

bool HotelClientAutocomplete::eventFilter(QObject* objet, QEvent* e) {
  // Down from the field walks into the suggestions.
  if (objet == _champ && e->type() == QEvent::KeyPress && _liste->isVisible() &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Down) {
    // A visible list has at least one row, so row 0 exists. Returning true keeps the key from the
    // field.
    _liste->setFocus();
    _liste->setCurrentRow(0);
    return true;
  }
  return QWidget::eventFilter(objet, e);
}
