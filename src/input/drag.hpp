// SPDX-License-Identifier: ISC
// Pointer interaction: presses start drags or toggle KeyPass, motion moves the dragged value.
#pragma once

#include "input/port_sink.hpp"
#include "state/ui_state.hpp"

#include <cstdint>

namespace kelvorande {

// Pure value maths of the drags. Knob drags are relative to the press, in single precision, at
// knob_drag_step per unit and within the knob's parameter range (render/knob.hpp);
// line drags are absolute: y_to_db and y_to_gr (render/canvas.hpp), clamped to the range.
float knob_drag_value(int knob, float start_value, int32_t start_y, int32_t y) noexcept;
float threshold_line_value(double y) noexcept;
float amount_line_value(double y) noexcept;

// The parameter field of knob i (0..3), null outside.
float* knob_field(UiState& ui, int knob) noexcept;

// The port that a drag_mode changes; 0 for DRAG_NONE.
uint32_t drag_port(int32_t mode) noexcept;

// Inside a pump cycle, `lock` held; positions in logical units. Every change goes out through
// `ports`. Each drag is one gesture for the host (PortSink::touch): begun by the press that starts
// it, ended by the release, by a press that starts another, or when the UI closes. A press starts a
// knob or line drag, or toggles KeyPass (and writes it, a gesture of its own); it never moves a
// value.
void handle_press(UiState& ui, const PortSink& ports, double x, double y) noexcept;
// Any button's release ends whatever drag is active.
void handle_release(UiState& ui, const PortSink& ports) noexcept;
// Ends the active drag and its gesture, if any.
void end_drag(UiState& ui, const PortSink& ports) noexcept;
// During a drag, stores the new value and writes it, once per motion even when unchanged.
void handle_motion(UiState& ui, const PortSink& ports, double y) noexcept;

} // namespace kelvorande
