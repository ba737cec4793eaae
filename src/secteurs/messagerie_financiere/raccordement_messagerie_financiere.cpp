/*
 * Registers, under a page name, a factory that builds a new MessagerieFinanciereScreen on each
 * call and ignores the page arguments.
 */
#include "secteurs/messagerie_financiere/raccordement_messagerie_financiere.h"

#include "secteurs/messagerie_financiere/messagerie_financiere_screen.h"
#include "ui/navigateur.h"

void raccorderMessagerieFinanciere() {
  Pages::enregistrer(QStringLiteral("MessagerieFinanciereScreen"),
                     [](const QVariantMap&) { return new MessagerieFinanciereScreen; });
}
