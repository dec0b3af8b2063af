/* Machine definition for a three-axis mill
   used by the post-processor */
# general settings
[machine]
name = "VMC-640 Mill"
units = mm
max_feed = 12000mm/min
max_spindle = 8000rpm
rapid = 24000mm/min
tool_change_time = 4.5sec
axis_tilt = 0.5deg
tolerance = .005mm
scale = 1.0e-3

[format]
coord_format = '%.3f'
line_numbers = true   // N words on every block
@include "common.lib"

[events]
proc start_program
    output "%"
    output "O" $program_number
    if $units == "inch"
        output G20
    else
        output G21
    endif
    output G90 G17 G40 G80
endproc

proc tool_change
    local count := 0
    output T$tool M06
    while count < 3
        count += 1
    endwhile
    for i := 1 to 4 step 1
        call coolant_on(i)
    next
    block safety
        output G28 Z0.
        output M05
    endblock
endproc

macro coolant_on
    set { mode = flood; pressure = 6 }
    output M08
endmacro
