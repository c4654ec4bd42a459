#pragma once
// The drawing-object layer of the server-drawn controls: drawing surfaces,
// pens, brushes, paths, regions, fonts and text, images and encoders, and
// the picture type of the controls.
#include "platform/graphics/IWAdvSmoothGDIPGraphics.h"
#include "platform/graphics/IWAdvSmoothGDIPImage.h"
#include "platform/graphics/IWAdvSmoothGDIPObjects.h"
#include "platform/graphics/IWAdvSmoothGDIPPicture.h"
#include "platform/graphics/IWAdvSmoothGDIPText.h"
#include "platform/graphics/IWAdvSmoothGDIPTypes.h"
