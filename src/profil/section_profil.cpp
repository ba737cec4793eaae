/*
 * Draws a clickable header over a body that a factory builds on demand. The constructor reads the
 * remembered state and applies it through montrer; a click goes through basculer, which applies
 * the opposite state, stores it and then emits ouverteChange.
 */
#include "profil/section_profil.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/preferences_store.h"
#include "profil/reglages_profil.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

SectionProfil::SectionProfil(const QString& titre, const QString& icone, Fabrique rows, QWidget* parent)
    : QFrame(parent), _titre(titre), _fabrique(std::move(rows)) {
  // Cuts the 15 characters of the prefix off the key: "profil_section_x" gives "section_x". The
  // header and body names are built on this one, so it is set first.
  setObjectName(QStringLiteral("section_") + cle().mid(QStringLiteral("profil_section_").size()));
  setProperty("role", "carte");
  setAttribute(Qt::WA_StyledBackground);
  _disposition = disposition::colonne(this, {4, 4, 4, 4}, 0);

  _entete = new QPushButton(this);
  _entete->setObjectName(objectName() + QStringLiteral("_entete"));
  _entete->setFlat(true);
  _entete->setCursor(Qt::PointingHandCursor);
  _entete->setAccessibleName(titre);
  _entete->setMinimumHeight(48);
  auto* l = disposition::ligne(_entete, {12, 6, 12, 6}, 12);
  auto* ic = new QLabel(icone, _entete);
  ic->setProperty("role", "accent");
  // Lets clicks on the label pass through to the button underneath; the other two labels need the
  // same.
  ic->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont fi = ic->font();
  fi.setPixelSize(18);
  ic->setFont(fi);
  l->addWidget(ic);
  auto* t = libelle::simple(titre, _entete);
  t->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont ft = t->font();
  ft.setBold(true);
  ft.setPixelSize(15);
  t->setFont(ft);
  l->addWidget(t, 1);
  _chevron = new QLabel(_entete);
  _chevron->setProperty("role", "discret");
  _chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  l->addWidget(_chevron);
  _disposition->addWidget(_entete);
  connect(_entete, &QPushButton::clicked, this, &SectionProfil::basculer);

  // A store that cannot be read leaves the section closed.
  bool ouverte = false;
  try {
    ouverte = PreferencesStore::instance().getBool(cle()).value_or(false);
  } catch (const std::exception&) {
    // Left closed.
  }
  // Calls montrer and not basculer, so restoring the state neither writes to the store nor emits
  // the signal.
  montrer(ouverte);
}

QString SectionProfil::cle() const { return cleSectionProfil(_titre); }

void SectionProfil::basculer() {
  montrer(!_ouverte);
  // The section has already moved, so a failed write costs only the memory of its state and is
  // logged.
  try {
    PreferencesStore::instance().setBool(cle(), _ouverte);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("État de la section non enregistré : ") + texteErreur(e);
  }
  Q_EMIT ouverteChange(_ouverte);
}

void SectionProfil::montrer(bool ouverte) {
  _ouverte = ouverte;
  // Built once, then only hidden and shown, so what was typed in the rows survives closing. A
  // factory that returns null is asked again at the next opening.
  if (ouverte && !_corps && _fabrique) {
    _corps = _fabrique(this);
    if (_corps) {
      _corps->setObjectName(objectName() + QStringLiteral("_corps"));
      _corps->setContentsMargins(12, 0, 12, 10);
      _disposition->addWidget(_corps);
    }
  }
  if (_corps) _corps->setVisible(ouverte);
  _chevron->setText(ouverte ? QStringLiteral("▴") : QStringLiteral("▾"));
  _entete->setAccessibleDescription(ouverte ? QStringLiteral("ouverte") : QStringLiteral("fermée"));
}
