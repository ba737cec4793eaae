#include "succursales/succursal_page_pages.h"

#include "succursales/succursal_page.h"
#include "succursales/succursales_status.h"
#include "ui/navigateur.h"

namespace succursalPage {

void enregistrerPages() {
  Pages::enregistrer(QStringLiteral("SuccursalPage"), [](const QVariantMap&) { return new SuccursalPage; });
  // Drawn over a picture of the screen it opens from, which is still the current page here.
  Pages::enregistrer(QStringLiteral("SuccursalesStatusModal"), [](const QVariantMap&) {
    Navigateur* nav = Navigateur::racine();
    return new SuccursalesStatusModal(nav ? nav->courant() : nullptr);
  });
}

}  // namespace succursalPage
