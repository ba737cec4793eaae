/*
 * Edits a short text and stores it under its key at each change, with a live count below. Typing
 * leads to `surChangement`, which cuts the text if needed, refreshes the counter, writes the
 * preference and then announces the stored text.
 */
#include "profil/champ_mention.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/preferences_store.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

ChampMention::ChampMention(const QString& cle, const QString& libelle, const QString& icone,
                           const QString& texte, QWidget* parent)
    : QWidget(parent), _cle(cle) {
  auto* l = disposition::colonne(this, {}, 4);
  auto* haut = disposition::ligne(6);
  auto* ic = new QLabel(icone, this);
  ic->setProperty("role", "accent");
  haut->addWidget(ic);
  auto* lib = libelle::enveloppe(libelle, this);
  haut->addWidget(lib, 1);
  l->addLayout(haut);
  _editeur = new QPlainTextEdit(this);
  _editeur->setObjectName(QStringLiteral("mention_") + cle);
  _editeur->setAccessibleName(libelle);
  _editeur->setTabChangesFocus(true);
  _editeur->setPlaceholderText(QStringLiteral("Ex : Cette carte est strictement personnelle."));
  // Set before the signal is connected, so opening the field writes nothing back; that is also why
  // the counter is filled by hand below.
  _editeur->setPlainText(texte.left(kMax));
  const QFontMetrics fm(_editeur->font());
  _editeur->setFixedHeight(fm.lineSpacing() * 2 + 22);
  lib->setBuddy(_editeur);
  l->addWidget(_editeur);
  _compteur = new QLabel(this);
  _compteur->setObjectName(QStringLiteral("compteur_") + cle);
  _compteur->setProperty("role", "petit");
  _compteur->setAlignment(Qt::AlignRight);
  l->addWidget(_compteur);
  _compteur->setText(QStringLiteral("%1/%2").arg(_editeur->toPlainText().size()).arg(kMax));
  connect(_editeur, &QPlainTextEdit::textChanged, this, &ChampMention::surChangement);
}

void ChampMention::surChangement() {
  QString t = _editeur->toPlainText();
  if (t.size() > kMax) {
    // A paste or a keystroke past the limit is cut where the limit falls, the caret kept in place.
    const int position = std::min<int>(_editeur->textCursor().position(), kMax);
    t.truncate(kMax);
    // Without this, `setPlainText` would emit `textChanged` and enter this method again.
    const QSignalBlocker bloque(_editeur);
    _editeur->setPlainText(t);
    QTextCursor c = _editeur->textCursor();
    c.setPosition(position);
    _editeur->setTextCursor(c);
  }
  _compteur->setText(QStringLiteral("%1/%2").arg(t.size()).arg(kMax));
  try {
    PreferencesStore::instance().setString(_cle, t);
  } catch (const std::exception&) {
    // `ecrit` is skipped, so listeners hear only of text that was stored.
    return;
  }
  Q_EMIT ecrit(t);
}
